// Loading a large protocol into the text view: a 10 MB text of 150,000 lines
// must appear well under a second. Prints the time next to the time of
// handing the same text to the view directly (the widget's own floor).
#include "base/apppaths.h"
#include "common/benchresult.h"
#include "common/weldprotocol.h"
#include "documents/protocolview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
template<typename F>
double bestOfThree(F run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray protocol = weldProtocol(150000, 10 * 1000 * 1000);
    const QString path = dir.path() + "/protocol.txt";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(protocol);
    file.close();

    ProtocolView view;
    view.resize(800, 600);
    view.show();
    const QString plain = QString::fromLatin1(protocol).replace("\r\n", "\n");
    const double direct = bestOfThree([&] {
        view.setPlainText(plain);
        QApplication::processEvents();
    });
    const double loaded = bestOfThree([&] {
        view.loadFromFile(path);
        QApplication::processEvents();
    });
    std::printf("text view: load 10 MB / 150000 lines  %8.1f ms   (setPlainText alone %8.1f ms, ratio %.2f; target < 1000 ms)\n",
                loaded, direct, loaded / direct);
    std::fflush(stdout);
    printResult("textview.load", loaded, "ms", direct, "<1000ms", verdictOf(loaded < 1000),
        "10 MB / 150,000 lines from file into the view vs. setPlainText of the same text");
    return loaded < 1000 ? 0 : 1;
}
