// Conversion between the records' property-list values and the platform's property lists and their bytes.
#include "TesseraError.h"
#include "TesseraPlistValue.h"
#include "plist/PlistReader.h"
#include "plist/PlistWriter.h"

namespace {

// Copies a platform value recursively into a record value. One Invalid value at any depth makes
// the whole conversion return nullopt, so a caller does not get a tree with elements silently
// dropped.
std::optional<TesseraPlistValue> fromPlatform(const PlistValue &object)
{
    switch (object.type()) {
    case PlistValue::Type::String:
        return TesseraPlistValue::string(object.toString());
    case PlistValue::Type::Boolean:
        return TesseraPlistValue::bool_(object.toBoolean());
    case PlistValue::Type::Real:
        return TesseraPlistValue::double_(object.toReal());
    case PlistValue::Type::Integer:
        return TesseraPlistValue::int_(object.toInteger());
    case PlistValue::Type::Data:
        return TesseraPlistValue::data(object.toData());
    case PlistValue::Type::Date:
        // Dates cross over as a bare number of seconds since 2001; toPlatform wraps the same
        // number in a PlistDate again.
        return TesseraPlistValue::date(object.toDate().secondsSince2001);
    case PlistValue::Type::Array: {
        TesseraPlistValue::Array elements;
        elements.reserve(object.array().size());
        for (const PlistValue &element : object.array()) {
            std::optional<TesseraPlistValue> converted = fromPlatform(element);
            // Gives up at the first failing element, as skipping it would shift the positions of
            // those after it.
            if (!converted)
                return std::nullopt;
            elements.push_back(std::move(*converted));
        }
        return TesseraPlistValue::array(std::move(elements));
    }
    case PlistValue::Type::Dictionary: {
        const PlistDictionary &dictionary = object.dictionary();
        TesseraPlistValue result = TesseraPlistValue::dictionary();
        for (qsizetype i = 0; i < dictionary.size(); ++i) {
            std::optional<TesseraPlistValue> converted = fromPlatform(dictionary.valueAt(i));
            if (!converted)
                return std::nullopt;
            result.insert(dictionary.keyAt(i), std::move(*converted));
        }
        return result;
    }
    // Leaves the switch for the nullopt below. Without a default label, a compiler can point out a
    // type added later but not handled here.
    case PlistValue::Type::Invalid:
        break;
    }
    return std::nullopt;
}

// The reverse of fromPlatform, without a failure result because each kind handled here has a
// platform counterpart. The dereferences rely on kind() having just named the matching
// alternative, so a case must call the accessor of its own kind.
PlistValue toPlatform(const TesseraPlistValue &value)
{
    using Kind = TesseraPlistValue::Kind;
    switch (value.kind()) {
    case Kind::string:
        return PlistValue(*value.toString());
    case Kind::int_:
        return PlistValue(*value.toInt());
    case Kind::double_:
        return PlistValue(*value.toDouble());
    case Kind::bool_:
        return PlistValue(*value.toBool());
    case Kind::data:
        return PlistValue(*value.toData());
    case Kind::date:
        return PlistValue(PlistDate {*value.toDate()});
    case Kind::array: {
        PlistArray elements;
        for (const TesseraPlistValue &element : *value.toArray())
            elements.push_back(toPlatform(element));
        return PlistValue(std::move(elements));
    }
    case Kind::dictionary: {
        PlistDictionary dictionary;
        for (const auto &[key, element] : *value.toDictionary())
            dictionary.insert(key, toPlatform(element));
        return PlistValue(std::move(dictionary));
    }
    }
    // Reached only when kind() matches none of the labels; gives a default-constructed platform
    // value.
    return {};
}

} // namespace

std::optional<TesseraPlistValue> TesseraPlistValue::fromPropertyListObject(const PlistValue &object)
{
    return fromPlatform(object);
}

PlistValue TesseraPlistValue::propertyListObject() const
{
    return toPlatform(*this);
}

// Unlike reading, which reports failure by an empty result, writing throws a TesseraError carrying
// the writer's error.
QByteArray TesseraPlistValue::binaryPropertyListData() const
{
    const PlistWriteResult result = PlistWriter::toBinary(toPlatform(*this));
    if (!result.ok())
        throw TesseraError::plistSerializationFailed(result.error);
    return result.bytes;
}

// Returns nullopt both for bytes that the reader rejects and for a parsed tree that contains an
// Invalid value; the caller cannot tell the two apart.
std::optional<TesseraPlistValue> TesseraPlistValue::fromPropertyListData(const QByteArray &bytes)
{
    const PlistReadResult result = PlistReader::read(bytes);
    if (!result.ok())
        return std::nullopt;
    return fromPlatform(result.value);
}
