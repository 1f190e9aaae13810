// The hashes of the log, whichever library computes them, against Qt's own:
// files read block by block, around the block's size included.
#include "archive/archivechain.h"
#include "common/testenv.h"
#include "common/testfiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

class tst_ArchiveChain : public QObject
{
    Q_OBJECT
private slots:
    // The sizes sit around 64 and 65536 bytes, so both the hash block and the read block
    // boundaries are crossed.
    void fileHashes_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : { 0, 1, 55, 64, 65535, 65536, 65537, 200001 })
            QTest::addRow("%d bytes", size) << size;
    }
    void fileHashes()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        QByteArray bytes(size, Qt::Uninitialized);
        // The fixed pattern repeats the same bytes on every run, so a failure can be reproduced.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        put(dir.filePath("file"), bytes);
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        QCOMPARE(sha256OfFile(dir.filePath("file")), std::optional<QByteArray>(expected));
        QCOMPARE(sha256Hex(bytes), expected);
        // Splitting at size / 2 still gives the whole-file hash; for 1 byte, the first part is
        // empty.
        QCOMPARE(chainAfter(bytes.first(size / 2), bytes.sliced(size / 2)), expected);
    }

    void unreadableFileSaysWhy()
    {
        QString reason;
        // A path in a missing folder must fail and give a reason.
        QVERIFY(!sha256OfFile(QStringLiteral("/nonexistent/file"), &reason));
        QVERIFY(!reason.isEmpty());
    }
};

ORLO_TEST_GUILESS_MAIN(tst_ArchiveChain)
#include "tst_archivechain.moc"
