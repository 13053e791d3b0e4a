#pragma once

// The general pasteboard as the console copies to it: plain text only. The system one is the application's
// clipboard; tests put a fake in its place.

#include <QString>
#include <memory>

class StudioPasteboard
{
public:
    virtual ~StudioPasteboard() = default;

    // Replaces the pasteboard's contents with the text; true when the pasteboard took it.
    virtual bool setPlainText(const QString &text) = 0;

    static std::shared_ptr<StudioPasteboard> system();
};

class SystemStudioPasteboard : public StudioPasteboard
{
public:
    bool setPlainText(const QString &text) override;
};
