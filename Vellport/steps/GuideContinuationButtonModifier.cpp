/*
 * Answers whether the button is prominent; isProminent only maps QML's plain integer onto the
 * optional that prominent takes.
 */
#include "GuideContinuationButtonModifier.h"

GuideContinuationButtonModifier::GuideContinuationButtonModifier(QObject *parent)
    : QObject(parent)
{
}

bool GuideContinuationButtonModifier::prominent(std::optional<int> guideAction, bool isContinuationActive)
{
    return !guideAction || isContinuationActive;
}

bool GuideContinuationButtonModifier::isProminent(int guideAction, bool isContinuationActive)
{
    // Zero is a real action index: (0, false) gives false, (-1, false) gives true.
    return prominent(guideAction < 0 ? std::nullopt : std::optional<int>(guideAction), isContinuationActive);
}
