#pragma once

// The repository creation model as QML knows it: the repository sheet and its tool panel bind to its fields.

#include "publishing/CreateWebsiteRepoViewModel.h"

#include <QObject>
#include <QtQml/qqml.h>

struct CreateWebsiteRepoViewModelQmlType
{
    Q_GADGET
    QML_FOREIGN(CreateWebsiteRepoViewModel)
    QML_NAMED_ELEMENT(CreateWebsiteRepoViewModel)
    QML_UNCREATABLE("Each repository sheet makes its own.")
};
