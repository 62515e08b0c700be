#pragma once

#include <cstdint>

namespace Kolvi {

// The outcome of an HTTP transfer; 3 and above are failures. The numbers are
// stored in demos.
enum HTTPResult : int32_t {
    HTTP_DONE = 0,
    HTTP_IDLE = 1,
    HTTP_PENDING = 2,
    HTTP_NOT_FOUND = 3,
    HTTP_BAD_STATUS = 4,
    HTTP_ABORTED = 5,
    HTTP_SOCKET_ERROR = 6,
    HTTP_HOST_NOT_FOUND = 7,
    HTTP_CONNECT_FAILED = 8,
    HTTP_SEND_FAILED = 9,
};

} // namespace Kolvi
