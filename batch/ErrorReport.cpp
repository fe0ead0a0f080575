/*
 * Turns exceptions into the error report's text, adding a closing full stop where needed.
 */
#include "batch/ErrorReport.h"

QString FailureText(const std::exception& failure)
{
    return QString::fromLocal8Bit(failure.what());
}

QString ErrorReportText(const QString& failureText)
{
    if (!failureText.isEmpty() && failureText.back().unicode() > u'.')
        return failureText + u'.';
    return failureText;
}
