// The start-up benchmark's reference: a bare Quick Controls window with one label, in the program's style and
// size, started as a program of its own. With `--quit` it makes its application object and ends at once: what any
// start of a Qt program costs, beside which a start handed over to a running copy is measured.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <cstring>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--quit") == 0)
        return 0;
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    visible: true
    width: 1280
    height: 800
    title: "Reference"
    Label { anchors.centerIn: parent; text: "A bare Quick Controls window" }
})");
    return engine.rootObjects().isEmpty() ? 1 : application.exec();
}
