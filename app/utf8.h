#pragma once

#include <QString>
#include <QStringDecoder>
#include <string>
#include <string_view>

// The window logic speaks UTF-8; Qt speaks QString. Every crossing goes through here.
namespace app {

// Every character crosses, a zero-width no-break space (U+FEFF) at the start too: Qt's
// plain conversion takes one there for a byte-order mark and drops it.
inline QString toQString(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

inline std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace app
