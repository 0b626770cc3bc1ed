#include "app/version.h"

int32_t KN_Ver(int32_t version)
{
    return version % 10;
}

QString KN_VerSTR(int32_t version)
{
    const int32_t r = KN_Ver(version);
    return r == 0 ? QString() : QStringLiteral("r%1").arg(r);
}

QString VersionText(int32_t version)
{
    return QString::number((version - KN_Ver(version)) / 1000.0, 'f', 2);
}

QString CCOR_VER(int32_t moduleVersion)
{
    QString hex = QString::number(static_cast<uint32_t>(moduleVersion), 16).toUpper();
    while (hex.size() < 3)
        hex.prepend(QLatin1Char('0'));
    return hex.left(hex.size() - 2) + QLatin1Char('.') + hex.right(2);
}
