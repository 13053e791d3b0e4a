#pragma once

// The process's one HTTP session for the main thread: made on first use, owned by the application object so it
// goes before the event loop does. Requests through it must be made on the main thread.

class QNetworkAccessManager;

QNetworkAccessManager *sharedNetworkSession();
