// A Qt Widgets hello world, one label in a window, as its own small program linked with QtWidgets alone: the
// first-paint benchmark's baseline. Says "painted" after its first drawing and ends.
#include "FirstPaintWatch.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel hello(QStringLiteral("Hello, world"));
    hello.show();
    sandlark::bench::FirstPaintWatch watch(hello.windowHandle());
    return QApplication::exec();
}
