/*
 * Keeps writing the unwritten tail until every byte is taken, stopping with false when a write
 * returns zero or less.
 */
#include "documents/writecompletely.h"

#include <QFileDevice>

bool writeCompletely(QFileDevice &file, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}
