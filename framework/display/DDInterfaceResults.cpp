/*
 * Turns result codes into text and keeps the latest failure for the application to read.
 * GotDXError stores the text that GetErrorText returns, while the result names come from a fixed
 * switch.
 */
#include "framework/display/DDInterface.h"

// The names of the initialisation results and the recording of DirectX
// failures.

namespace Kolvi {

std::string DDInterface::ResultToString(int result)
{
    switch (result) {
    case RESULT_OK:
        return "RESULT_OK";
    case RESULT_FAIL:
        return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

std::string DDInterface::GetResultName(int result)
{
    return ResultToString(result);
}

// True means failure, so callers can return straight from the if. A success leaves an earlier
// error text in place.
bool DDInterface::GotDXError(GfxResult result, const char* step)
{
    if (!GfxFailed(result))
        return false;
    mErrorString = std::string(step) + ": " + GetDirectXErrorString(result);
    return true;
}

std::string DDInterface::GetErrorText()
{
    return mErrorString;
}

} // namespace Kolvi
