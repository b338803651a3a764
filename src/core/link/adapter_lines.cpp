/*
 * Composes the operator's text for a failed adapter call from two lookups, one for the call and
 * one for the error.
 */
#include "core/link/adapter_lines.h"

namespace darvent {

namespace {

const char* operationName(LineOperation operation)
{
    switch (operation) {
    case LineOperation::ListAdapters:
        return "GetFTDeviceCount";
    case LineOperation::Open:
        return "Open_USB_Device_By_Device_Description";
    case LineOperation::SetRate:
        return "FT_SetDivisor";
    }
    return "";
}

// Each text carries its own leading space and dash, because the caller joins the parts without a
// separator.
const char* errorText(LineError error)
{
    switch (error) {
    case LineError::DeviceNotFound:
        return " - Device not found...";
    case LineError::DeviceNotOpened:
        return " - Device not opened...";
    case LineError::IoError:
        return " - General IO error...";
    case LineError::InvalidBaudRate:
        return " - Invalid baud rate...";
    case LineError::Other:
        return " - Other error ...";
    }
    return "";
}

} // namespace

// Open with DeviceNotFound gives "Open_USB_Device_By_Device_Description - Device not found...".
std::string lineErrorText(LineOperation operation, LineError error)
{
    return std::string(operationName(operation)) + errorText(error);
}

} // namespace darvent
