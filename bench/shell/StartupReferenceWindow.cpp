// The start-up benchmark's reference: a bare Quick Controls window with one label, in the program's style and
// size, started as a program of its own.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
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
