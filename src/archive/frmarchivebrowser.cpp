/*
 * Holds the archive folder's records, read once into ArchiveRecordModel and shown through
 * ArchiveRecordFilter. Every table index is therefore a filter index, and recordAt maps it back to
 * the model. Typed text starts ArchiveSearchRunner over each distinct protocol file, and its
 * matches reach the filter as they arrive; the day range narrows the filter too.
 * ArchiveCheckRunner runs once at construction and again on Verify; each result marks the records,
 * but the report is shown only for a Verify. Open and Export act on the rows chosen, Open through
 * the main window's own Open command.
 */
#include "archive/frmarchivebrowser.h"
#include "ui_frmarchivebrowser.h"

#include "archive/archivecheckrunner.h"
#include "archive/archivepdfexport.h"
#include "archive/archiverecordfilter.h"
#include "archive/archiverecordmodel.h"
#include "archive/archivereport.h"
#include "archive/archivesearchrunner.h"
#include "archive/archivesettings.h"
#include "base/appstate.h"
#include "documents/archivefolderguard.h"
#include "documents/commandwindow.h"
#include "documents/documentcommands.h"
#include "documents/protocolfiledialog.h"
#include "i18n/languagelocale.h"
#include "i18n/localizeform.h"
#include "i18n/stringtable.h"
#include "widgets/busycursor.h"
#include "widgets/dayrange.h"
#include "widgets/desktop.h"
#include "widgets/enterkey.h"
#include "widgets/typeddate.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Qt sizes a date box with a calendar button as a spin box but draws it as a
// combo box, whose button takes more room in the Windows styles: the year was
// cut off. The box is widened until its text field holds the widest date and
// the line edit's margins (2 pixels a side) and cursor.
void showDatesWhole(QDateEdit &box)
{
    // The widest of the earliest, latest and current dates, in the box's locale and display
    // format.
    const QFontMetrics metrics(box.font());
    int text = 0;
    for (const QDate &day : { box.minimumDate(), box.maximumDate(), box.date() })
        text = std::max(text, metrics.horizontalAdvance(box.locale().toString(day, box.displayFormat())));
    QStyleOptionComboBox combo;
    combo.initFrom(&box);
    // The style lays out its edit field within the box's natural size.
    combo.rect = QRect(QPoint(), box.sizeHint());
    combo.editable = true;
    const int field = box.style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, &box).width();
    // Two pixels of margin on each side plus two for the cursor: a text of 70 pixels wants 76.
    const int wanted = text + 2 * 2 + 2;
    // With a field of 60 and a natural width of 100, the box gets a minimum width of 116; a field
    // already wide enough gets no minimum.
    box.setMinimumWidth(wanted > field ? combo.rect.width() + wanted - field : 0);
}

QString number(qsizetype n)
{
    // Counts are written in the locale of the language in force.
    return languageLocale(appState().LangOffset).toString(n);
}
} // namespace

FrmArchiveBrowser::FrmArchiveBrowser(CommandWindow &window, const QString &folder)
    : QDialog(&window.owner(),
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::WindowMaximizeButtonHint)
    , m_ui(std::make_unique<Ui::FrmArchiveBrowser>())
    , m_window(window)
    , m_folder(folder)
    , m_records(std::make_unique<ArchiveRecordModel>())
    , m_filter(std::make_unique<ArchiveRecordFilter>(*m_records))
    , m_searcher(std::make_unique<ArchiveSearchRunner>())
    , m_checker(std::make_unique<ArchiveCheckRunner>())
{
    m_ui->setupUi(this);
    // Read once; lines that could not be read are shown in the result box.
    ArchiveRecords read = readArchiveRecords(folder);
    m_records->setRecords(std::move(read.records));
    // The model is on the table before its columns are sized to their contents.
    setUpTable();
    LocalizeForm(*this);
    m_ui->lvwRecords->resizeColumnsToContents();
    setUpDays();
    // The bar and the result box appear only when a search, export or result needs them.
    m_ui->ProgressBar1->hide();
    m_ui->txtResult->hide();
    if (!read.unreadable.isEmpty())
        showResult(read.unreadable);
    connectControls();
    useLegacyEnterKey(*this);
    // Called once here, so that Open and Export start out matching the empty selection.
    lvwRecords_SelectionChange();
    showCount();
    m_ui->txtFind->setFocus();
    // The check runs on a thread of its own and marks the records when it
    // ends; the table does not wait for it.
    m_checker->start(m_folder, archiveHeadFor(m_folder));
}

FrmArchiveBrowser::~FrmArchiveBrowser() = default;

bool FrmArchiveBrowser::isSearching() const
{
    return m_searcher->isRunning();
}

bool FrmArchiveBrowser::isChecking() const
{
    return m_checker->isRunning();
}

void FrmArchiveBrowser::setUpTable()
{
    QTableView &table = *m_ui->lvwRecords;
    table.setModel(m_filter.get());
    // Rows of one height, columns measured on the first rows: nothing reads
    // every record to lay out the table.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels above the font's height.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    // At most 100 rows are measured for each column.
    table.horizontalHeader()->setResizeContentsPrecision(100);
}

void FrmArchiveBrowser::setUpDays()
{
    QDate first, last;
    // The earliest and latest valid local days over all records; records without a valid day are
    // skipped.
    for (const ArchiveRecord &record : m_records->records()) {
        if (!record.localDay.isValid())
            continue;
        first = first.isValid() ? std::min(first, record.localDay) : record.localDay;
        last = last.isValid() ? std::max(last, record.localDay) : record.localDay;
    }
    // With no dated record, both ends are today.
    if (!first.isValid())
        first = last = QDate::currentDate();
    // The locale and format come first, because showDatesWhole measures dates in them.
    for (QDateEdit *day : { m_ui->dtpFrom, m_ui->dtpTo }) {
        day->setLocale(languageLocale(appState().LangOffset));
        day->setDisplayFormat(dayFormat());
        acceptTypedDates(*day);
        showDatesWhole(*day);
    }
    // Set before connectControls creates the DayRange, so no change reaches showDays here.
    m_ui->dtpFrom->setDate(first);
    m_ui->dtpTo->setDate(last);
}

void FrmArchiveBrowser::connectControls()
{
    // Each change of text stops the search or starts a new one.
    connect(m_ui->txtFind, &QLineEdit::textChanged, this, &FrmArchiveBrowser::txtFind_Change);
    // The range never turns inside out: the other end follows.
    auto *days = new DayRange(*m_ui->dtpFrom, *m_ui->dtpTo, this);
    connect(days, &DayRange::changed, this, &FrmArchiveBrowser::showDays);
    // A double click opens; Enter in the table opens nothing (the Enter rule).
    connect(m_ui->lvwRecords, &QAbstractItemView::doubleClicked, this, &FrmArchiveBrowser::lvwRecords_DblClick);
    // Both signals are needed: Open depends on the current row being selected as well.
    connect(m_ui->lvwRecords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &FrmArchiveBrowser::lvwRecords_SelectionChange);
    connect(m_ui->lvwRecords->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &FrmArchiveBrowser::lvwRecords_SelectionChange);
    connect(m_ui->cmdOpen, &QPushButton::clicked, this, &FrmArchiveBrowser::cmdOpen_Click);
    connect(m_ui->cmdExport, &QPushButton::clicked, this, &FrmArchiveBrowser::cmdExport_Click);
    connect(m_ui->cmdVerify, &QPushButton::clicked, this, &FrmArchiveBrowser::cmdVerify_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmArchiveBrowser::reject);
    connect(m_searcher.get(), &ArchiveSearchRunner::found, this, &FrmArchiveBrowser::searcher_Found);
    connect(m_searcher.get(), &ArchiveSearchRunner::progressed, this, &FrmArchiveBrowser::searcher_Progress);
    connect(m_searcher.get(), &ArchiveSearchRunner::finished, this, &FrmArchiveBrowser::searcher_Finished);
    connect(m_checker.get(), &ArchiveCheckRunner::finished, this, &FrmArchiveBrowser::checker_Finished);
}

const ArchiveRecord *FrmArchiveBrowser::recordAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // The filter's row becomes the model's row.
    return &m_records->record(m_filter->mapToSource(index).row());
}

QString FrmArchiveBrowser::pathOf(const ArchiveRecord &record) const
{
    return QDir(m_folder).filePath(record.file);
}

// The protocols of the rows chosen, in the order of the table.
QStringList FrmArchiveBrowser::selectedFiles() const
{
    QModelIndexList rows = m_ui->lvwRecords->selectionModel()->selectedRows();
    // selectedRows comes in the order of selecting; sorting by row gives the table's order.
    std::sort(rows.begin(), rows.end());
    QStringList files;
    for (const QModelIndex &row : rows) {
        const ArchiveRecord *record = recordAt(row);
        // Records without a protocol file are left out, so the list can be shorter than the
        // selection, or empty.
        if (record && !record->file.isEmpty())
            files << pathOf(*record);
    }
    return files;
}

void FrmArchiveBrowser::showCount()
{
    // The rows shown, then all the records.
    m_ui->lblCount->setText(ResText(1285).arg(number(m_filter->rowCount()), number(m_records->rowCount())));
}

void FrmArchiveBrowser::showResult(const QStringList &lines)
{
    // The table's texts break lines with CR LF, as message boxes want them.
    m_ui->txtResult->setPlainText(lines.join(QLatin1Char('\n')).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_ui->txtResult->show();
}

void FrmArchiveBrowser::txtFind_Change()
{
    // Typing on replaces the search that runs.
    const QString text = m_ui->txtFind->text();
    // An empty text ends matching and hides the search's progress.
    if (text.isEmpty()) {
        m_searcher->cancel();
        m_filter->stopMatching();
        m_ui->ProgressBar1->hide();
        showCount();
        return;
    }
    QStringList files;
    QSet<QString> listed;
    for (const ArchiveRecord &record : m_records->records()) {
        // Several records may name one file; each is searched once, by its full path.
        if (!record.file.isEmpty() && !listed.contains(record.file)) {
            listed.insert(record.file);
            files << pathOf(record);
        }
    }
    // The filter starts matching before the search starts, so that every match found reaches it.
    m_filter->startMatching();
    // The first guess of the total; searcher_Progress sets the range again each time.
    m_ui->ProgressBar1->setRange(0, int(files.size()));
    m_ui->ProgressBar1->setValue(0);
    m_ui->ProgressBar1->show();
    showCount();
    m_searcher->start(files, text);
}

void FrmArchiveBrowser::searcher_Found(const QStringList &files)
{
    QStringList names;
    // The search reports full paths, but the filter matches by file name.
    for (const QString &file : files)
        names << QFileInfo(file).fileName();
    m_filter->addMatches(names);
    showCount();
}

void FrmArchiveBrowser::searcher_Progress(qsizetype done, qsizetype total)
{
    m_ui->ProgressBar1->setRange(0, int(total));
    m_ui->ProgressBar1->setValue(int(done));
}

void FrmArchiveBrowser::searcher_Finished()
{
    m_ui->ProgressBar1->hide();
    showCount();
}

void FrmArchiveBrowser::showDays()
{
    m_filter->setDays(m_ui->dtpFrom->date(), m_ui->dtpTo->date());
    showCount();
}

void FrmArchiveBrowser::lvwRecords_SelectionChange()
{
    const ArchiveRecord *current = recordAt(m_ui->lvwRecords->currentIndex());
    // A current row left unselected, as after a Ctrl click, does not enable Open.
    const bool chosen = m_ui->lvwRecords->selectionModel()->isSelected(m_ui->lvwRecords->currentIndex());
    m_ui->cmdOpen->setEnabled(chosen && current && !current->file.isEmpty());
    // Export needs at least one chosen record with a protocol file.
    m_ui->cmdExport->setEnabled(!selectedFiles().isEmpty());
}

void FrmArchiveBrowser::lvwRecords_DblClick(const QModelIndex &index)
{
    openRecord(index);
}

void FrmArchiveBrowser::cmdOpen_Click()
{
    openRecord(m_ui->lvwRecords->currentIndex());
}

// Into the main window as Open brings a file, asking first about unsaved
// text; the window closes once the protocol is there.
void FrmArchiveBrowser::openRecord(const QModelIndex &index)
{
    const ArchiveRecord *record = recordAt(index);
    if (!record || record->file.isEmpty())
        return;
    // The window stays open when the command reports that nothing was opened.
    if (OpenFileCommand(m_window, pathOf(*record)))
        accept();
}

// A folder for the PDF files; the archive folder is refused, as for Save.
QString FrmArchiveBrowser::exportFolder(const QString &firstOutputName)
{
    // Asks again until the user cancels, which returns empty, or picks a folder outside the
    // archive.
    for (;;) {
        const QString folder = desktop().chooseFolder(*this, ResText(1287), ProtocolFileDialog::saveStart());
        if (folder.isEmpty() || !isArchiveFolder(folder))
            return folder;
        // The warning names the first PDF file as it would land in the refused folder.
        desktop().warning(this, ResText(1071), ResText(1286).arg(native(QDir(folder).filePath(firstOutputName))));
    }
}

void FrmArchiveBrowser::cmdExport_Click()
{
    const QStringList inputs = selectedFiles();
    if (inputs.isEmpty())
        return;
    // completeBaseName keeps all but the last suffix: "a.b.txt" gives "a.b.pdf".
    const QString folder = exportFolder(QFileInfo(inputs.first()).completeBaseName() + QStringLiteral(".pdf"));
    if (folder.isEmpty())
        return;
    // The export runs on this thread, so each step repaints the bar itself.
    BusyCursor busy;
    QProgressBar &bar = *m_ui->ProgressBar1;
    bar.setRange(0, int(inputs.size()));
    bar.setValue(0);
    bar.show();
    const PdfExportReport report = exportProtocolsToPdf(inputs, folder, [&bar](qsizetype done, qsizetype) {
        bar.setValue(int(done));
        bar.repaint();
    });
    // The bar is shared with the search, so it stays up only while a search still runs.
    bar.setVisible(isSearching());
    showResult(report.lines);
}

void FrmArchiveBrowser::cmdVerify_Click()
{
    // Marks this check as one whose report is to be shown.
    m_verifyAsked = true;
    // The model is told that the check has started, and the result box shows a note while the
    // check runs.
    m_records->checkStarted();
    showResult({ ResText(1284) });
    m_checker->start(m_folder, archiveHeadFor(m_folder));
}

void FrmArchiveBrowser::checker_Finished(const ArchiveCheck &check)
{
    // Every check marks the records, the one at opening included.
    m_records->checkFinished(check);
    // The check made at opening shows no report.
    if (!m_verifyAsked)
        return;
    m_verifyAsked = false;
    // The summary first; then each problem and each log written before
    // protection, as the companion's verify tells them.
    QStringList lines { checkSummary(check) };
    for (const ArchiveProblem &problem : check.problems)
        lines << problemText(problem);
    for (const UnprotectedLog &log : check.unprotected)
        lines << unprotectedLogText(log);
    // The text about the archive's head ends the report.
    lines << headText(check);
    showResult(lines);
}
