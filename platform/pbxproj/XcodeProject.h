#pragma once

// An Xcode project (the "project.pbxproj" inside a ".xcodeproj" bundle) as objects: the root project with its
// package references, the native targets with their build phases, configurations and package products, and the
// objects the update set-up creates (a remote Swift package reference, a package product dependency, a build
// file). Objects are named by their ids; every change is an edit of the file's text that keeps everything else.

#include "PBXDocument.h"

#include <QString>
#include <QStringList>
#include <optional>

struct XcodeNativeTarget
{
    QString id;
    QString name;
    QString productType;
    std::optional<QString> buildConfigurationList;
    // Absent when the target has no such list.
    std::optional<QStringList> packageProductDependencies;
};

class XcodeProject
{
public:
    // Opens "<bundle>/project.pbxproj"; nothing when it cannot be read, with the reason in `error`.
    static std::optional<XcodeProject> open(const QString &bundlePath, QString *error = nullptr);
    // A project from its text, for tests and tools.
    static std::optional<XcodeProject> fromText(const QString &text, QString *error = nullptr);

    // Replaces "<bundle>/project.pbxproj" in one step; false with the reason when it cannot be written.
    bool write(const QString &bundlePath, QString *error = nullptr) const;

    const PBXDocument &document() const { return m_document; }
    QString text() const { return m_document.text(); }

    QString isa(const QString &id) const;
    // A string value of an object; empty when absent.
    QString string(const QString &id, const QString &key) const;
    // The ids an object lists under `key`; absent when it has no such list.
    std::optional<QStringList> list(const QString &id, const QString &key) const;

    // The root project object; absent when "rootObject" names no object.
    std::optional<QString> rootObject() const;
    QStringList packageReferences() const;
    // Every PBXNativeTarget in the file's order.
    QList<XcodeNativeTarget> nativeTargets() const;
    // The target's first build phase of the kind ("PBXFrameworksBuildPhase", "PBXResourcesBuildPhase").
    std::optional<QString> buildPhase(const QString &targetID, const QString &phaseIsa) const;
    QStringList buildConfigurations(const QString &configurationListID) const;
    // A build setting that is a string; absent when missing or a list.
    std::optional<QString> buildSetting(const QString &configurationID, const QString &name) const;
    // The file element ("fileRef") of a build file.
    std::optional<QString> fileElement(const QString &buildFileID) const;

    bool setBuildSetting(const QString &configurationID, const QString &name, const QString &value);
    // Appends a reference to an object's list, creating the list in key order when it has none.
    bool appendToList(const QString &id, const QString &key, const QString &referenceID);
    bool removeFromList(const QString &id, const QString &key, qsizetype index);

    // New objects, registered in their sections; each returns its id.
    QString addRemoteSwiftPackageReference(const QString &repositoryURL, const QString &minimumVersion);
    QString addSwiftPackageProductDependency(const QString &productName, const QString &packageReferenceID);
    // A build file of a package product, to be listed in `phaseID`.
    QString addProductBuildFile(const QString &productDependencyID, const QString &phaseID);

    // The comment a reference to the object carries ("Sparkle", "Sparkle in Frameworks").
    QString referenceComment(const QString &id) const;

private:
    explicit XcodeProject(PBXDocument document);
    QString phaseName(const QString &phaseID) const;
    PBXDocument m_document;
};
