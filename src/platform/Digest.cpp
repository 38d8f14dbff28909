#include "cuvo/platform/Digest.h"

#include "GLibPointer.h"

namespace cuvo::platform::Digest {

std::string sha256(std::string_view bytes) {
    const GLibPointer<gchar> hex(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return hex.get();
}

} // namespace cuvo::platform::Digest
