#pragma once
// The download window's progress line: the stage the download is in and what
// has arrived, for example "Receiving: 12,345 bytes, 210 lines", and at the
// end "12,345 bytes, 210 lines received", with the numbers written as the
// chosen language writes them.
#include <QString>

enum class DownloadStage {
    Waiting, // polling: the controller has not started
    Receiving,
    Finishing, // the line is quiet: the transfer ends after 3 s of silence
    Ended,
};

QString receivedText(qint64 bytes, qint64 lines);
// secondsLeft: for Finishing, until the silence ends the transfer.
QString progressText(DownloadStage stage, qint64 bytes, qint64 lines, int secondsLeft = 0);
