#pragma once

// The create-website-repository sheet and its GitHub command-line tool panel: a fresh repository model for each
// presentation, the name field's cleaning, the confirm rule, the remote address line, the panel's install,
// Terminal login, copy and token actions, and linking an existing folder. Main thread only.

#include "GitHubCLISetupActions.h"
#include "foundation/Clock.h"
#include "publishing/CreateWebsiteRepoViewModel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class StudioPasteboard;

// One entry of the repository owner menu: what it shows, the owner it stands for ("__custom__" for a typed
// organisation), and whether it is the chosen one.
struct OwnerChoice
{
    Q_GADGET
    QML_VALUE_TYPE(ownerChoice)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool isSelected MEMBER isSelected)

public:
    QString title;
    QString value;
    bool isSelected = false;

    friend bool operator==(const OwnerChoice &, const OwnerChoice &) = default;
};

struct CreateWebsiteRepoSheetEnvironment
{
    CreateWebsiteRepoEnvironment repository;
    GitHubCLISetupActions installer = GitHubCLISetupActions::system();
    // Null: the application's clipboard.
    std::shared_ptr<StudioPasteboard> pasteboard;
    // Null: the real clock (the copy button's 2-second confirmation).
    std::shared_ptr<Clock> clock;
};

class CreateWebsiteRepoSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CreateWebsiteRepoViewModel *vm READ vm NOTIFY vmChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY rulesChanged)
    Q_PROPERTY(QString remoteURL READ remoteURL NOTIFY rulesChanged)
    Q_PROPERTY(bool canSubmitToken READ canSubmitToken NOTIFY rulesChanged)
    Q_PROPERTY(bool isPersonalOwnerShown READ isAuthenticated NOTIFY rulesChanged)
    Q_PROPERTY(QString username READ username NOTIFY rulesChanged)
    // The owner menu's entries ({title, value, isSelected}): the signed-in account, the organisations (after a
    // divider, when there are any) and, after another divider, a typed organisation; and the chosen entry's title.
    Q_PROPERTY(OwnerChoice personalOwner READ personalOwner NOTIFY rulesChanged)
    Q_PROPERTY(QVariantList organizationOwners READ organizationOwnerValues NOTIFY rulesChanged)
    Q_PROPERTY(OwnerChoice customOwner READ customOwner NOTIFY rulesChanged)
    Q_PROPERTY(QString ownerTitle READ ownerTitle NOTIFY rulesChanged)
    // "checking", "authenticated", "notAuthenticated" or "notInstalled": which block the tool panel draws.
    Q_PROPERTY(QString ghState READ ghState NOTIFY rulesChanged)
    Q_PROPERTY(bool isLinkEnabled READ isLinkEnabled NOTIFY rulesChanged)
    Q_PROPERTY(QString localPath READ localPath NOTIFY rulesChanged)
    // The panel in the hosting step, for publishing releases, rather than in the repository sheet: its sentences
    // name what the connection is for.
    Q_PROPERTY(bool forReleases READ forReleases WRITE setForReleases NOTIFY forReleasesChanged)
    Q_PROPERTY(QString installIntro READ installIntro NOTIFY forReleasesChanged)
    Q_PROPERTY(QString signInIntro READ signInIntro NOTIFY forReleasesChanged)
    Q_PROPERTY(QString signInFollowUp READ signInFollowUp NOTIFY forReleasesChanged)
    Q_PROPERTY(QUrl tokenPageURL READ tokenPageURL CONSTANT)
    Q_PROPERTY(QUrl releasesPageURL READ releasesPageURL CONSTANT)

public:
    explicit CreateWebsiteRepoSheetModel(QObject *parent = nullptr);
    explicit CreateWebsiteRepoSheetModel(CreateWebsiteRepoSheetEnvironment environment, QObject *parent = nullptr);
    ~CreateWebsiteRepoSheetModel() override;

    // The owner menu's entries in order: the account, each organisation, the typed organisation. The chosen one is
    // the entry whose value is `selectedOwner`; when none is, the account's.
    static QList<OwnerChoice> ownerChoices(
        const QString &username, const QStringList &organizations, const QString &selectedOwner);
    QList<OwnerChoice> ownerChoices() const;
    OwnerChoice personalOwner() const { return ownerChoices().first(); }
    QList<OwnerChoice> organizationOwners() const;
    OwnerChoice customOwner() const { return ownerChoices().last(); }
    QString ownerTitle() const;

    // The login command the Terminal script runs, as the copy button puts it on the clipboard.
    static QString copiedCommand();
    static constexpr int copyConfirmationMs = 2000;

    CreateWebsiteRepoViewModel *vm() const { return m_vm; }
    bool canConfirm() const;
    QString remoteURL() const;
    bool canSubmitToken() const;
    bool isAuthenticated() const;
    QString username() const;
    QString ghState() const;
    QString localPath() const { return m_vm ? m_vm->targetFullPath() : QString(); }
    bool forReleases() const { return m_forReleases; }
    void setForReleases(bool forReleases);
    QString installIntro() const;
    QString signInIntro() const;
    QString signInFollowUp() const;
    static QUrl tokenPageURL();
    static QUrl releasesPageURL();

    // The sheet is shown: a new repository model from the presenter's inputs ("appName", "sourceProjectPath",
    // "outputDirectory", "initialOwner", "parentFolder", "folderName", "downloadsFolder"), its name set to the
    // app's default, and a first status check.
    Q_INVOKABLE void present(const QVariantMap &inputs);
    // What the name field wrote: cleaned, and the error box goes.
    Q_INVOKABLE void editRepoName(const QString &typed);
    // "Check Again", "Refresh" and the application becoming active.
    Q_INVOKABLE void checkStatus();
    Q_INVOKABLE void openTerminalLogin();
    Q_INVOKABLE void copyLoginCommand();
    Q_INVOKABLE void toggleTokenForm();
    Q_INVOKABLE void connectToken();
    Q_INVOKABLE void downloadInstaller();
    // Confirm (also Return): starts the creation when the confirm rule allows it.
    Q_INVOKABLE void confirm();
    // An entry of the owner menu was chosen.
    Q_INVOKABLE void chooseOwner(const QString &value);
    // Cancel (also Escape): asks to close unless a creation runs; returns whether it did.
    Q_INVOKABLE bool cancel();
    // The link panel ended with OK and this folder.
    Q_INVOKABLE void linkFolder(const QUrl &folder);
    // "Browse…" ended with OK and this folder.
    Q_INVOKABLE void chooseParentFolder(const QUrl &folder);
    bool isLinkEnabled() const;

Q_SIGNALS:
    void vmChanged();
    void forReleasesChanged();
    void rulesChanged();
    // The repository folder to record, just before the sheet closes.
    void created(const QString &path);
    void dismissRequested();

private:
    QVariantList organizationOwnerValues() const;
    QCoro::Task<void> resetCopyConfirmation(QPointer<CreateWebsiteRepoViewModel> vm);
    QCoro::Task<void> runDownload(QPointer<CreateWebsiteRepoViewModel> vm);

    CreateWebsiteRepoSheetEnvironment m_environment;
    QPointer<CreateWebsiteRepoViewModel> m_vm;
    bool m_presented = false;
    bool m_forReleases = false;
};
