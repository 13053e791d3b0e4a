#pragma once

// Hands a finding that does not stop a read to the diagnostic handler in effect for this thread.

#include <QString>

void reportTesseraDiagnostic(const QString &message);
