/*
 * Sets Sparkle's keys in the top-level dictionary of a plist and writes it back in the format it
 * was read in. Decoding, editing and encoding happen in memory, and the file is written last, so a
 * failure before that leaves it untouched. A VellportError from these steps is caught once at the
 * end and rethrown with the path and the reason.
 */
#include "SparklePlistConfigurator.h"

#include "foundation/VellportError.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"
#include "updates/LocalPlistFileAccess.h"

// The parameter hides the member of the same name, so the names inside the initializer's brackets
// mean the parameter.
SparklePlistConfigurator::SparklePlistConfigurator(std::shared_ptr<const PlistFileAccess> files)
    : files(files ? std::move(files) : std::make_shared<LocalPlistFileAccess>())
{
}

void SparklePlistConfigurator::apply(const QString &plistPath, const QString &feedURL, const QString &publicKey) const
{
    try {
        const QByteArray bytes = files->readData(plistPath);
        const PlistReadResult read = PlistReader::read(bytes);
        if (!read.ok())
            throw makeVellportError(read.error);
        if (!read.value.isDictionary())
            throw makeVellportError(QStringLiteral("The plist must contain a dictionary."));
        PlistDictionary dictionary = read.value.dictionary();
        dictionary.insert(QStringLiteral("SUFeedURL"), PlistValue(feedURL));
        dictionary.insert(QStringLiteral("SUPublicEDKey"), PlistValue(publicKey));
        dictionary.insert(QStringLiteral("SUEnableAutomaticChecks"), PlistValue(true));

        PlistWriteResult written;
        switch (read.format) {
        case PlistFormat::Xml:
            written = PlistWriter::toXml(PlistValue(dictionary));
            break;
        case PlistFormat::Binary:
            written = PlistWriter::toBinary(PlistValue(dictionary));
            break;
        case PlistFormat::OpenStep:
            // Reported through the same check as a writer's own error, so nothing is written for
            // this format.
            written.error = QStringLiteral("Property lists in the OpenStep text format cannot be written back.");
            break;
        }
        if (!written.ok())
            throw makeVellportError(written.error);
        files->writeData(written.bytes, plistPath);
    } catch (const VellportError &failure) {
        throw makeVellportError(QStringLiteral("Could not update Sparkle settings in '") + plistPath
            + QStringLiteral("'. Check that the plist is valid and writable, then retry.\n") + failure.message());
    }
}
