/*
 * Builds the bytes a faked product search returns: a small PNG, single items, and the response
 * envelope around them. The results of item() are joined and handed to answer(). No argument is
 * escaped, so titles, links and extra elements must already be valid XML.
 */
#pragma once

// Answers of the product search as the tests serve them, and a real picture.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace ProductSearchFixture {

inline QByteArray picture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save() needs a device that is already open for writing; the buffer writes straight
    // into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One item; an empty picture link leaves MediumImage out.
inline QByteArray item(const QByteArray &title, const QByteArray &pictureUrl,
                       const QByteArray &extra = QByteArray())
{
    QByteArray xml = "<Item><ASIN>B000</ASIN>";
    if (!pictureUrl.isEmpty())
        xml += "<SmallImage><URL>http://127.0.0.1:1/small.jpg</URL></SmallImage>"
               "<MediumImage><URL>" +
               pictureUrl + "</URL><Height>160</Height></MediumImage>";
    xml += "<ItemAttributes><Title>" + title + "</Title>" + extra + "</ItemAttributes></Item>";
    return xml;
}

// TotalResults stays 9 however many items are passed. Errors go into OperationRequest, ahead of
// Items, and the element is missing altogether when there are none.
inline QByteArray answer(const QByteArray &items, const QByteArray &errors = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<ItemSearchResponse "
           "xmlns=\"http://webservices.example/AWSECommerceService/2007-10-15\">"
           "<OperationRequest><RequestId>1</RequestId>" +
           (errors.isEmpty() ? QByteArray() : "<Errors>" + errors + "</Errors>") +
           "</OperationRequest><Items><TotalResults>9</TotalResults>" + items +
           "</Items></ItemSearchResponse>";
}

} // namespace ProductSearchFixture
