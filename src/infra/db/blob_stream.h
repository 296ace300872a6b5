// Reading a blob as a stream (segment by segment, nothing cached) and writing
// a new blob from bytes.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "infra/db/row_set.h"

namespace Firebird {
class IBlob;
}

namespace lgx {

class TDbTransaction;

class TBlobStream {
public:
    // Opens the blob in the transaction (started when it is not active).
    TBlobStream(TDbTransaction* tr, BlobId id);
    ~TBlobStream();
    TBlobStream(const TBlobStream&) = delete;
    TBlobStream& operator=(const TBlobStream&) = delete;

    // Up to n bytes; 0 at the end.
    size_t Read(char* buf, size_t n);
    // The rest of the blob into out; returns the byte count.
    size_t CopyTo(std::ostream& out);
    std::string ReadAll();

private:
    TDbTransaction* tr_;
    Firebird::IBlob* blob_ = nullptr;
    bool eof_ = false;
};

// Creates a blob holding data in the transaction and returns its id.
BlobId WriteBlob(TDbTransaction* tr, std::string_view data);

}  // namespace lgx
