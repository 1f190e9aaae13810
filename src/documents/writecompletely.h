#pragma once
// Writing a whole block to a file opened Unbuffered. The system may take part
// of a block and refuse the rest (disk full, file-size limit) without Qt
// recording an error; writing on until the file refuses outright makes
// errorString() say why. (Through Qt's buffer, the refusal would come only on
// flushing, as "Unknown error", or not at all from QSaveFile::commit().)
#include <QByteArrayView>

class QFileDevice;

// True when every byte was taken; false with the file's error set otherwise.
bool writeCompletely(QFileDevice &file, QByteArrayView bytes);
