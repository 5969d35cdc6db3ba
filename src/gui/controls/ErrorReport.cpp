#include "gui/controls/ErrorReport.h"

#include "gui/controls/InvalidPropertyValue.h"

#include <optional>
#include <system_error>

namespace {

std::optional<int> errorNumber(const std::exception& error) {
    if (const auto* property = dynamic_cast<const InvalidPropertyValue*>(&error))
        return property->number();
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code().value();
    return std::nullopt;
}

}  // namespace

QString ErrorReportText(const std::exception& error) {
    const QString description = QString::fromLocal8Bit(error.what());
    if (const std::optional<int> number = errorNumber(error))
        return QStringLiteral("Error %1 %2").arg(*number).arg(description);
    return QStringLiteral("Error ") + description;
}
