// Imports the program's QML modules, which are static plugins. Include it in exactly one file of each program
// that loads the program's QML (it links VellportViews).
#pragma once

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Vellport_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_MonitoringPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_StudioPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_CanvasPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_StepsPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_InspectorPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_PreflightPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_SetupPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_OnboardingPlugin)
Q_IMPORT_QML_PLUGIN(Vellport_GuidesPlugin)
