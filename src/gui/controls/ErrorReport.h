#pragma once
#include <QString>
#include <exception>

// The text of a command's error box: "Error", the error's number and its
// description ("Error 380 Invalid property value"). The number is the
// control's error number (InvalidPropertyValue) or the system's error
// number (std::system_error); an error that has no number shows "Error" and
// its description.
QString ErrorReportText(const std::exception& error);
