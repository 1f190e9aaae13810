/*
 * Loads the string table from a UTF-8 tab-separated resource on first use and keeps it for the
 * rest of the run. Each row holds a base number followed by up to four language cells, stored
 * under the base plus 1000 per column. ResText adds the language offset to an id and throws when
 * the result has no text.
 */
#include "i18n/stringtable.h"

#include "base/appstate.h"

#include <QFile>
#include <QStringList>

namespace {
constexpr int LanguageCount = 4;
constexpr int LanguageStep = 1000;

QString unescape(QString cell)
{
    // Only the escape sequence backslash-r backslash-n becomes a real line break; any other
    // backslash stays as written.
    return cell.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
}
} // namespace

const StringTable &StringTable::builtIn()
{
    // A function-local static is built only once, and C++ makes its initialisation thread-safe.
    static const StringTable table = [] {
        QFile file(QStringLiteral(":/strings.tsv"));
        // qFatal ends the program, since without the table every ResText call would throw.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the built-in string table is missing");
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

StringTable StringTable::parse(const QString &tsv)
{
    StringTable table;
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        bool ok = false;
        const int baseId = cells.value(0).toInt(&ok);
        // Rows whose first cell is not an integer, such as a header row, are skipped.
        if (!ok)
            continue;
        // Short rows fill only the columns they have, and cells past the fourth language are
        // ignored. For example, "1082<TAB>A<TAB>-<TAB>C" stores A as 1082 and C as 3082, and
        // leaves 2082 absent.
        for (int language = 0; language < LanguageCount && language + 1 < cells.size(); ++language) {
            const QString &cell = cells.at(language + 1);
            if (cell == QLatin1String("-"))
                continue; // the table has no text for this number
            // A later row with the same number replaces the earlier text.
            table.m_texts.insert(baseId + language * LanguageStep, unescape(cell));
        }
    }
    return table;
}

std::optional<QString> StringTable::text(int number) const
{
    const auto found = m_texts.constFind(number);
    if (found == m_texts.constEnd())
        return std::nullopt;
    return *found;
}

MissingTextError::MissingTextError(int number)
    : std::runtime_error("string table has no text numbered " + std::to_string(number))
    , m_number(number)
{
}

QString ResText(qint16 id)
{
    // For example, id 1082 with the Italian offset looks up 4082.
    const qint16 number = qint16(id + appState().LangOffset);
    if (auto text = StringTable::builtIn().text(number))
        return *text;
    throw MissingTextError(number);
}
