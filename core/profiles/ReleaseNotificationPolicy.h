#pragma once

// Whether a release outcome becomes a system notification: only when the user opted in, is looking
// elsewhere, and has not been told already.

struct ReleaseNotificationPolicy
{
    static constexpr bool shouldNotify(bool notificationsEnabled, bool appIsActive, bool alreadyNotified)
    {
        return notificationsEnabled && !appIsActive && !alreadyNotified;
    }
};
