#pragma once

// An object whose reads and scans run in the background and change what it shows when they end (a keychain
// listing, a folder's git status, a check of a tool): it names the ones that run now, so that whoever shows it, or
// draws a picture of it, can tell a settled state from one about to change.

#include <QStringList>

class ReadsInFlight
{
public:
    virtual ~ReadsInFlight() = default;
    // One name per kind of read that runs, in no particular order; empty when none runs.
    virtual QStringList readsInFlight() const = 0;

protected:
    ReadsInFlight() = default;
    ReadsInFlight(const ReadsInFlight &) = default;
    ReadsInFlight &operator=(const ReadsInFlight &) = default;
};
