#pragma once

// What the keychain says of a chosen signing identity, as the last finished listing of its identities showed it.

enum class KeychainVerdict {
    // Listed; also no identity and the ad hoc one, which need no keychain.
    holds,
    // Not known yet: no listing has finished.
    checking,
    lacks,
};
