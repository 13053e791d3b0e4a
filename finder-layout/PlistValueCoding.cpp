// Conversion between the record's property-list values and property-list bytes.
#include "TesseraError.h"
#include "TesseraPlistValue.h"

QByteArray TesseraPlistValue::binaryPropertyListData() const
{
    throw TesseraError::plistSerializationFailed(QStringLiteral("Property lists are not available yet."));
}

std::optional<TesseraPlistValue> TesseraPlistValue::fromPropertyListData(const QByteArray &)
{
    return std::nullopt;
}
