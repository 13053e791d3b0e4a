/*
 * Answers questions about the objects of an Xcode project by id and adds the objects that link a
 * Swift package product. Edits change a document held in memory, and the disk is touched again
 * only by write. Objects refer to each other by id, so queries lead from the root object or a
 * target through lists of ids. The package reference has to be added first, then the product
 * dependency, then the build file, because the later two copy names from the earlier ones. Adding
 * an object does not list it anywhere; appendToList does that with the returned id.
 */
#include "XcodeProject.h"

#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

const QString kProjectFile = QStringLiteral("project.pbxproj");

QStringList objectPath(const QString &id)
{
    return {QStringLiteral("objects"), id};
}

} // namespace

XcodeProject::XcodeProject(PBXDocument document)
    : m_document(std::move(document))
{
}

std::optional<XcodeProject> XcodeProject::fromText(const QString &text, QString *error)
{
    std::optional<PBXDocument> document = PBXDocument::fromText(text, error);
    if (!document)
        return std::nullopt;
    // Checked once here because later methods count on it: nativeTargets goes through "objects"
    // without testing for null.
    if (!document->node({QStringLiteral("objects")}) || !document->node({QStringLiteral("objects")})->isDictionary()) {
        if (error)
            *error = QStringLiteral("The project file has no objects.");
        return std::nullopt;
    }
    return XcodeProject(std::move(*document));
}

std::optional<XcodeProject> XcodeProject::open(const QString &bundlePath, QString *error)
{
    const QString path = QDir(bundlePath).filePath(kProjectFile);
    QFile file(path);
    // Opened without the Text flag, so line endings arrive as they stand in the file and go back
    // the same way.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Could not read \"%1\": %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    // Strictly UTF-8, keeping a byte-order mark: a rewrite must give back the bytes it did not change.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion happens when the result becomes a QString, so hasError() has a meaning only
    // after this line. Being stateless, the decoder also counts a sequence cut off at the end as
    // an error.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("Could not read \"%1\": it is not UTF-8 text.").arg(path);
        return std::nullopt;
    }
    return fromText(text, error);
}

bool XcodeProject::write(const QString &bundlePath, QString *error) const
{
    const QString path = QDir(bundlePath).filePath(kProjectFile);
    const AtomicFile::Result written = AtomicFile::write(path, m_document.text().toUtf8());
    if (!written && error)
        *error = QStringLiteral("Could not write \"%1\": %2.").arg(path, written.reason);
    return written.written;
}

QString XcodeProject::isa(const QString &id) const
{
    const PBXNode *object = m_document.object(id);
    return object ? object->string(QStringLiteral("isa")) : QString();
}

QString XcodeProject::string(const QString &id, const QString &key) const
{
    const PBXNode *object = m_document.object(id);
    return object ? object->string(key) : QString();
}

// No value means that the key is missing or holds something other than an array; an array without
// elements gives an empty list.
std::optional<QStringList> XcodeProject::list(const QString &id, const QString &key) const
{
    const PBXNode *object = m_document.object(id);
    const PBXNode *value = object ? object->value(key) : nullptr;
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList ids;
    // Elements are not filtered by kind, so position i in the list is element i of the array, the
    // index that removeFromList takes.
    for (const PBXElement &element : value->elements)
        ids.append(element.value.text);
    return ids;
}

// An id that leads to no object counts as absent, so a returned id can be looked up.
std::optional<QString> XcodeProject::rootObject() const
{
    const QString id = m_document.root().string(QStringLiteral("rootObject"));
    if (id.isEmpty() || !m_document.object(id))
        return std::nullopt;
    return id;
}

QStringList XcodeProject::packageReferences() const
{
    const std::optional<QString> root = rootObject();
    return root ? list(*root, QStringLiteral("packageReferences")).value_or(QStringList()) : QStringList();
}

QList<XcodeNativeTarget> XcodeProject::nativeTargets() const
{
    QList<XcodeNativeTarget> targets;
    const PBXNode *objects = m_document.node({QStringLiteral("objects")});
    for (const PBXEntry &entry : objects->entries) {
        if (!entry.value.isDictionary()
            || entry.value.string(QStringLiteral("isa")) != QLatin1String("PBXNativeTarget"))
            continue;
        XcodeNativeTarget target;
        target.id = entry.key;
        target.name = entry.value.string(QStringLiteral("name"));
        target.productType = entry.value.string(QStringLiteral("productType"));
        const QString list = entry.value.string(QStringLiteral("buildConfigurationList"));
        if (!list.isEmpty())
            target.buildConfigurationList = list;
        // `this->` is needed because the local string `list` hides the method.
        target.packageProductDependencies = this->list(entry.key, QStringLiteral("packageProductDependencies"));
        targets.append(target);
    }
    return targets;
}

// The phases are tried in the target's own order, and the first of the wanted kind wins where a
// target has several.
std::optional<QString> XcodeProject::buildPhase(const QString &targetID, const QString &phaseIsa) const
{
    for (const QString &phase : list(targetID, QStringLiteral("buildPhases")).value_or(QStringList())) {
        if (isa(phase) == phaseIsa)
            return phase;
    }
    return std::nullopt;
}

QStringList XcodeProject::buildConfigurations(const QString &configurationListID) const
{
    return list(configurationListID, QStringLiteral("buildConfigurations")).value_or(QStringList());
}

// Gives the text as it stands in this one configuration: "$(inherited)" is not expanded. A setting
// written as an array gives no value, just like a missing one.
std::optional<QString> XcodeProject::buildSetting(const QString &configurationID, const QString &name) const
{
    const PBXNode *settings
        = m_document.node({QStringLiteral("objects"), configurationID, QStringLiteral("buildSettings")});
    const PBXNode *value = settings && settings->isDictionary() ? settings->value(name) : nullptr;
    if (!value || !value->isString())
        return std::nullopt;
    return value->text;
}

// A build file made by addProductBuildFile carries "productRef" and no "fileRef", so it gives no
// value here.
std::optional<QString> XcodeProject::fileElement(const QString &buildFileID) const
{
    const QString element = string(buildFileID, QStringLiteral("fileRef"));
    if (element.isEmpty())
        return std::nullopt;
    return element;
}

bool XcodeProject::setBuildSetting(const QString &configurationID, const QString &name, const QString &value)
{
    QStringList path = objectPath(configurationID);
    if (!m_document.node(path))
        return false;
    path.append(QStringLiteral("buildSettings"));
    // setValue adds only to a dictionary that exists, so a missing "buildSettings" is first
    // created empty. That is an edit of its own, and the path is resolved again afterwards.
    if (!m_document.node(path)
        && !m_document.setValue(
            objectPath(configurationID), QStringLiteral("buildSettings"), PBXLiteral::dictionary({})))
        return false;
    return m_document.setValue(path, name, PBXLiteral::text(value));
}

bool XcodeProject::appendToList(const QString &id, const QString &key, const QString &referenceID)
{
    const PBXNode *object = m_document.object(id);
    if (!object || !object->isDictionary())
        return false;
    // The comment is read from the referenced object's own key, so that object must already be in
    // the document; otherwise the id is written without one.
    const PBXLiteral reference = PBXLiteral::text(referenceID, referenceComment(referenceID));
    const PBXNode *existing = object->value(key);
    // A missing list is created with this single element, and a value of another kind is replaced
    // by such a list.
    if (!existing || !existing->isArray())
        return m_document.setValue(objectPath(id), key, PBXLiteral::array({reference}));
    QStringList path = objectPath(id);
    path.append(key);
    return m_document.appendElement(path, reference);
}

// The elements behind the removed one move down by one, so several removals should run from the
// highest index to the lowest.
bool XcodeProject::removeFromList(const QString &id, const QString &key, qsizetype index)
{
    QStringList path = objectPath(id);
    path.append(key);
    return m_document.removeElement(path, index);
}

QString XcodeProject::referenceComment(const QString &id) const
{
    const PBXEntry *entry = m_document.objectEntry(id);
    return entry ? entry->keyComment : QString();
}

QString XcodeProject::phaseName(const QString &phaseID) const
{
    const QString name = string(phaseID, QStringLiteral("name"));
    if (!name.isEmpty())
        return name;
    const QString kind = isa(phaseID);
    if (kind == QLatin1String("PBXFrameworksBuildPhase"))
        return QStringLiteral("Frameworks");
    if (kind == QLatin1String("PBXResourcesBuildPhase"))
        return QStringLiteral("Resources");
    if (kind == QLatin1String("PBXSourcesBuildPhase"))
        return QStringLiteral("Sources");
    // The kind without prefix and suffix serves as the name, so "PBXCopyFilesBuildPhase" gives
    // "CopyFiles". remove() changes the string in place, hence the copy.
    return QString(kind).remove(QStringLiteral("PBX")).remove(QStringLiteral("BuildPhase"));
}

QString XcodeProject::addRemoteSwiftPackageReference(const QString &repositoryURL, const QString &minimumVersion)
{
    // Takes the last part of the URL that is not empty, so a trailing slash does no harm: an
    // ending of "/Kit.git/" gives "Kit.git" and then "Kit". The name is used just for the comment
    // behind the id.
    QString name = repositoryURL.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    if (name.endsWith(QLatin1String(".git")))
        name.chop(4);
    // The salt starts with the object's type, so a package and a product of the same name do not
    // feed the same bytes into the hash.
    const QString id = m_document.newObjectID(QStringLiteral("XCRemoteSwiftPackageReference ") + repositoryURL);
    const PBXLiteral object = PBXLiteral::dictionary({
        {QStringLiteral("isa"), PBXLiteral::text(QStringLiteral("XCRemoteSwiftPackageReference"))},
        {QStringLiteral("repositoryURL"), PBXLiteral::text(repositoryURL)},
        {QStringLiteral("requirement"),
            PBXLiteral::dictionary({
                {QStringLiteral("kind"), PBXLiteral::text(QStringLiteral("upToNextMajorVersion"))},
                {QStringLiteral("minimumVersion"), PBXLiteral::text(minimumVersion)},
            })},
    });
    m_document.insertObject(id, QStringLiteral("XCRemoteSwiftPackageReference \"%1\"").arg(name), object);
    return id;
}

// The package reference must be in the document before this call, since its comment is copied
// behind the id in "package".
QString XcodeProject::addSwiftPackageProductDependency(const QString &productName, const QString &packageReferenceID)
{
    const QString id = m_document.newObjectID(QStringLiteral("XCSwiftPackageProductDependency ") + productName);
    const PBXLiteral object = PBXLiteral::dictionary({
        {QStringLiteral("isa"), PBXLiteral::text(QStringLiteral("XCSwiftPackageProductDependency"))},
        {QStringLiteral("package"), PBXLiteral::text(packageReferenceID, referenceComment(packageReferenceID))},
        {QStringLiteral("productName"), PBXLiteral::text(productName)},
    });
    m_document.insertObject(id, productName, object);
    return id;
}

// The comment joins the product name, read from the dependency object, with the name of the phase,
// as in "Kit in Frameworks". The phase is only read here; its list of files still needs the
// returned id.
QString XcodeProject::addProductBuildFile(const QString &productDependencyID, const QString &phaseID)
{
    const QString product = string(productDependencyID, QStringLiteral("productName"));
    const QString id = m_document.newObjectID(QStringLiteral("PBXBuildFile ") + productDependencyID);
    const PBXLiteral object = PBXLiteral::dictionary({
        {QStringLiteral("isa"), PBXLiteral::text(QStringLiteral("PBXBuildFile"))},
        {QStringLiteral("productRef"), PBXLiteral::text(productDependencyID, referenceComment(productDependencyID))},
    });
    m_document.insertObject(id, product + QStringLiteral(" in ") + phaseName(phaseID), object, true);
    return id;
}
