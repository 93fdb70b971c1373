// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/simulated/PropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vesk::platform {

namespace {

// Recursive: a map becomes a dict with a key element before each value, in the map's sorted key
// order. String lists are written as arrays, like variant lists. Every type not listed falls
// through to a string element holding toString().
void writeValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        xml.writeStartElement("dict");
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml.writeTextElement("key", it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement("array");
        for (const QVariant& item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        break;
    }
    case QMetaType::Bool:
        xml.writeEmptyElement(value.toBool() ? "true" : "false");
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Every integer type goes through toLongLong and is written in decimal.
        xml.writeTextElement("integer", QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits let a double read back unchanged, e.g. 0.1 is written as
        // 0.10000000000000001.
        xml.writeTextElement("real", QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QDateTime:
        // Dates are converted to UTC before the ISO text is written.
        xml.writeTextElement("date", value.toDateTime().toUTC().toString(Qt::ISODate));
        break;
    case QMetaType::QByteArray:
        xml.writeTextElement("data", QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    default:
        xml.writeTextElement("string", value.toString());
        break;
    }
}

// A recursive-descent reader over QXmlStreamReader. problem_ holds the first failure message that
// the value readers report.
class Reader {
public:
    explicit Reader(const QByteArray& xml) : xml_(xml) { }

    // Skips the declaration, DTD and whitespace up to the first start element. The root must be
    // plist and holds one value; nothing after that value is read.
    std::optional<QVariant> readDocument(QString* error)
    {
        while (!xml_.atEnd() && !xml_.hasError()) {
            xml_.readNext();
            if (xml_.isStartElement()) {
                if (xml_.name() != QLatin1String("plist"))
                    return fail(error, QStringLiteral("root element is not plist"));
                if (!nextElement())
                    return fail(error, QStringLiteral("plist holds no value"));
                auto value = readValue();
                if (!value)
                    return fail(error, problem_);
                return value;
            }
        }
        return fail(error, xml_.hasError() ? xml_.errorString() : QStringLiteral("empty document"));
    }

private:
    std::optional<QVariant> fail(QString* error, const QString& message)
    {
        // A parse error from the XML reader takes precedence over the reader's own message.
        if (error)
            *error = xml_.hasError() ? xml_.errorString() : message;
        return std::nullopt;
    }

    // Moves to the next start element inside the current element; false at
    // the current element's end.
    bool nextElement()
    {
        // Text and other nodes between elements are skipped. Stopping at an end element lets
        // callers loop over a parent's children until it closes.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                return true;
            if (xml_.isEndElement() || xml_.hasError())
                return false;
        }
        return false;
    }

    std::optional<QVariant> readValue()
    {
        // Dispatches on the tag of the current start element.
        const QString tag = xml_.name().toString();
        if (tag == QLatin1String("dict"))
            return readDict();
        if (tag == QLatin1String("array"))
            return readArray();
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            // true and false carry no text, so the element is skipped rather than read.
            xml_.skipCurrentElement();
            return QVariant(tag == QLatin1String("true"));
        }
        // readElementText consumes the element up to its end tag, so the caller's next nextElement
        // moves on to the sibling.
        const QString text = xml_.readElementText();
        if (xml_.hasError())
            return failValue(xml_.errorString());
        if (tag == QLatin1String("string"))
            return QVariant(text);
        if (tag == QLatin1String("integer")) {
            bool ok = false;
            // Text is trimmed, so whitespace around a number is accepted.
            const qlonglong number = text.trimmed().toLongLong(&ok);
            if (!ok)
                return failValue(QStringLiteral("integer is not a number: ") + text);
            return QVariant(number);
        }
        if (tag == QLatin1String("real")) {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (!ok)
                return failValue(QStringLiteral("real is not a number: ") + text);
            return QVariant(number);
        }
        if (tag == QLatin1String("date"))
            return QVariant(QDateTime::fromString(text.trimmed(), Qt::ISODate));
        if (tag == QLatin1String("data"))
            return QVariant(QByteArray::fromBase64(text.toLatin1()));
        return failValue(QStringLiteral("unknown element ") + tag);
    }

    std::optional<QVariant> readDict()
    {
        QVariantMap map;
        while (nextElement()) {
            // Children must alternate key and value. Any other element in a key's position fails.
            if (xml_.name() != QLatin1String("key"))
                return failValue(QStringLiteral("dict entry without key"));
            const QString key = xml_.readElementText();
            if (!nextElement())
                return failValue(QStringLiteral("key without value: ") + key);
            auto value = readValue();
            // A nested failure has already set problem_, so it is passed up unchanged.
            if (!value)
                return std::nullopt;
            // A repeated key replaces the earlier value.
            map.insert(key, *value);
        }
        if (xml_.hasError())
            return failValue(xml_.errorString());
        return QVariant(map);
    }

    std::optional<QVariant> readArray()
    {
        QVariantList list;
        while (nextElement()) {
            auto value = readValue();
            if (!value)
                return std::nullopt;
            list.append(*value);
        }
        if (xml_.hasError())
            return failValue(xml_.errorString());
        return QVariant(list);
    }

    std::optional<QVariant> failValue(const QString& message)
    {
        // Only the first message is kept, so the innermost failure, which is recorded first, wins
        // over the failures of its enclosing containers.
        if (problem_.isEmpty())
            problem_ = message;
        return std::nullopt;
    }

    QXmlStreamReader xml_;
    QString problem_;
};

} // namespace

// Writes an indented document: the XML declaration, the plist DOCTYPE, and a version 1.0 plist
// root around the single value.
QByteArray PropertyList::toXml(const QVariant& root)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement("plist");
    xml.writeAttribute("version", "1.0");
    writeValue(xml, root);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

std::optional<QVariant> PropertyList::fromXml(const QByteArray& xml, QString* error)
{
    // Each call parses with a fresh Reader. error may be null and is left untouched on success.
    return Reader(xml).readDocument(error);
}

} // namespace vesk::platform
