#pragma once

// Adding an app: turns what the user chose or dropped into the Xcode project or workspace to add, and holds the
// error shown when it names none.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ProjectImportViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showingError READ showingError WRITE setShowingError NOTIFY showingErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    static inline const QString notAProjectMessage
        = QStringLiteral("Choose an .xcodeproj or .xcworkspace, or a folder that contains one.");

    explicit ProjectImportViewModel(QObject *parent = nullptr);

    bool showingError() const { return m_showingError; }
    void setShowingError(bool showing);
    const QString &errorMessage() const { return m_errorMessage; }

    // The project or workspace itself, or the one in a chosen folder (a workspace first); nothing (and the error
    // shown) otherwise.
    std::optional<QString> resolveProjectURL(const QString &path);
    // The same for a file address from a panel or a drop; an empty text for none.
    Q_INVOKABLE QString resolveProjectURL(const QUrl &url);

Q_SIGNALS:
    void showingErrorChanged();
    void errorMessageChanged();

private:
    bool m_showingError = false;
    QString m_errorMessage;
};
