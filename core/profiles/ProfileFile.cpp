#include "ProfileFile.h"

#include "JsonRecordCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

QList<ProjectProfile> decodeProfileDocument(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, QString(),
            QStringLiteral("The data is not valid JSON (%1 at byte %2).")
                .arg(parseError.errorString())
                .arg(parseError.offset));
    if (!document.isArray())
        throwTypeMismatch(QString(), "an array", document.object());
    const QJsonArray array = document.array();
    QList<ProjectProfile> profiles;
    profiles.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        profiles.append(ProjectProfile::fromJson(array[i], jsonIndexPath(QString(), i)));
    return profiles;
}

namespace {

// Below this the file is read on the calling thread alone: starting threads would cost more than they save.
constexpr qsizetype kProfileFileParallelBytes = 1 << 20;

// Where each profile of the array begins, found without reading the profiles: strings are skipped whole and
// brackets counted. None when the text is not one array as far as that tells (the readers then decide).
std::optional<std::vector<qsizetype>> profileStarts(QByteArrayView bytes)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = JsonTape::skipSpace(bytes, 0);
    if (at >= size || data[at] != '[')
        return std::nullopt;
    at = JsonTape::skipSpace(bytes, at + 1);
    std::vector<qsizetype> starts;
    if (at < size && data[at] == ']')
        return JsonTape::skipSpace(bytes, at + 1) == size ? std::optional(starts) : std::nullopt;
    starts.push_back(at);
    int depth = 0;
    while (at < size) {
        const char c = data[at];
        if (c == '"') {
            // To the next quote that no backslash escapes.
            qsizetype quote = at + 1;
            for (;;) {
                const void *found = std::memchr(data + quote, '"', size_t(size - quote));
                if (!found)
                    return std::nullopt;
                quote = static_cast<const char *>(found) - data;
                qsizetype backslashes = 0;
                while (quote - backslashes - 1 > at && data[quote - backslashes - 1] == '\\')
                    ++backslashes;
                if (backslashes % 2 == 0)
                    break;
                ++quote;
            }
            at = quote + 1;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return c == ']' && JsonTape::skipSpace(bytes, at + 1) == size ? std::optional(starts) : std::nullopt;
            --depth;
        } else if (c == ',' && depth == 0) {
            at = JsonTape::skipSpace(bytes, at + 1);
            starts.push_back(at);
            continue;
        }
        ++at;
    }
    return std::nullopt;
}

// The profiles `first` to `last` (exclusive) of `starts`, each read with the fast reader and followed by exactly
// what the array holds after it: a comma and the next profile, or the closing bracket.
QList<ProjectProfile> decodeProfileRange(
    QByteArrayView bytes, const std::vector<qsizetype> &starts, size_t first, size_t last)
{
    JsonTape tape;
    QList<ProjectProfile> profiles;
    profiles.reserve(qsizetype(last - first));
    for (size_t i = first; i < last; ++i) {
        qsizetype position = starts[i];
        tape.read(bytes, position);
        profiles.append(decodedRecord<ProjectProfile>(JsonTapeRecordReader(tape, JsonTape::root)));
        position = JsonTape::skipSpace(bytes, position);
        const bool followed = i + 1 < starts.size()
            ? position < bytes.size() && bytes[position] == ',' && JsonTape::skipSpace(bytes, position + 1) == starts[i + 1]
            : position < bytes.size() && bytes[position] == ']';
        if (!followed)
            throw JsonTapeRefused();
    }
    return profiles;
}

// A large file is read in parts at once, one per core, each part a run of whole profiles; the calling thread
// reads the first and waits for the others.
QList<ProjectProfile> decodeProfilesInParts(QByteArrayView bytes, const std::vector<qsizetype> &starts, int parts)
{
    std::vector<size_t> bounds {0};
    for (int part = 1; part < parts; ++part) {
        const qsizetype from = bytes.size() * part / parts;
        const auto next = std::lower_bound(starts.begin() + qsizetype(bounds.back()), starts.end(), from);
        bounds.push_back(size_t(next - starts.begin()));
    }
    bounds.push_back(starts.size());
    std::vector<QList<ProjectProfile>> results(static_cast<size_t>(parts));
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    const auto readPart = [&](size_t part) {
        try {
            results[part] = decodeProfileRange(bytes, starts, bounds[part], bounds[part + 1]);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < size_t(parts); ++part)
        helpers.emplace_back(readPart, part);
    readPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    QList<ProjectProfile> profiles;
    profiles.reserve(qsizetype(starts.size()));
    for (QList<ProjectProfile> &result : results) {
        for (ProjectProfile &profile : result)
            profiles.append(std::move(profile));
    }
    return profiles;
}

// The fast reader: one profile at a time from the text itself, with no document of the whole file.
QList<ProjectProfile> decodeProfileTape(const QByteArray &bytes)
{
    const int cores = std::clamp(QThread::idealThreadCount(), 1, 4);
    if (cores > 1 && bytes.size() >= kProfileFileParallelBytes) {
        if (const std::optional<std::vector<qsizetype>> starts = profileStarts(bytes)) {
            const int parts = int(std::min<size_t>(size_t(cores), std::max<size_t>(1, starts->size())));
            return decodeProfilesInParts(bytes, *starts, parts);
        }
        throw JsonTapeRefused();
    }
    JsonTape tape;
    QList<ProjectProfile> profiles;
    qsizetype position = JsonTape::skipSpace(bytes, 0);
    if (position >= bytes.size() || bytes[position] != '[')
        throw JsonTapeRefused();
    position = JsonTape::skipSpace(bytes, position + 1);
    if (position < bytes.size() && bytes[position] == ']') {
        ++position;
    } else {
        for (;;) {
            tape.read(bytes, position);
            profiles.append(decodedRecord<ProjectProfile>(JsonTapeRecordReader(tape, JsonTape::root)));
            position = JsonTape::skipSpace(bytes, position);
            if (position < bytes.size() && bytes[position] == ',') {
                ++position;
                continue;
            }
            if (position >= bytes.size() || bytes[position] != ']')
                throw JsonTapeRefused();
            ++position;
            break;
        }
    }
    if (JsonTape::skipSpace(bytes, position) != bytes.size())
        throw JsonTapeRefused();
    return profiles;
}

} // namespace

QByteArray encodeProfileFile(const QList<ProjectProfile> &profiles)
{
    QByteArray bytes;
    JsonTextWriter::writeArray(bytes, profiles);
    return bytes;
}

QList<ProjectProfile> decodeProfileFile(const QByteArray &bytes)
{
    try {
        return decodeProfileTape(bytes);
    } catch (const JsonTapeRefused &) {
        // Something the fast reader does not vouch for, an error among them: the document reader decides.
        return decodeProfileDocument(bytes);
    }
}
