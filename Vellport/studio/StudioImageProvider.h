#pragma once

// The pictures of the studio as QML shows them: each app's icon, the active app's icon and its custom disk-image
// background. The view model puts them into a shared store; this one image provider hands them to Image items
// at "image://studio/<name>", names made by the view model (with a revision so a changed picture is reloaded).

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <memory>
#include <mutex>

class StudioImageStore
{
public:
    static inline const QString providerID = QStringLiteral("studio");

    void insert(const QString &name, const QImage &image);
    void remove(const QString &name);
    // A null image when none is stored under the name.
    QImage image(const QString &name) const;

private:
    mutable std::mutex m_lock;
    QHash<QString, QImage> m_images;
};

class StudioImageProvider : public QQuickImageProvider
{
public:
    explicit StudioImageProvider(std::shared_ptr<const StudioImageStore> store);

    // `id` is the name, optionally followed by "?" and anything (the revision), which is ignored.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    std::shared_ptr<const StudioImageStore> m_store;
};
