#pragma once

#include <QString>
#include <string>
#include <string_view>

// The window logic speaks UTF-8; Qt speaks QString. Every crossing goes through here.
namespace app {

inline QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace app
