/*
 * Moves blob data between memory and the database in pieces of at most 65535 bytes. Reading and
 * writing both start the transaction first, because opening or creating a blob needs its handle.
 * CopyTo and ReadAll loop over Read until it returns 0, so all three share one position and one
 * end flag.
 */
#include "infra/db/blob_stream.h"

#include "infra/db/fb_client.h"
#include "infra/db/transaction.h"

namespace lgx {

TBlobStream::TBlobStream(TDbTransaction* tr, BlobId id) : tr_(tr) {
    tr_->StartTransaction();
    TDbConnection* c = tr_->Connection();
    ISC_QUAD q{id.high, id.low};
    fb::Status st;
    Firebird::IBlob* b = c->Handle()->openBlob(&st, tr_->Handle(), &q, 0, nullptr);
    st.Check(*c);
    blob_ = b;
}

// A failed close leaves the handle allocated, so it is released instead; the error is dropped
// because a destructor must not throw.
TBlobStream::~TBlobStream() {
    if (blob_) {
        fb::Status st;
        blob_->close(&st);
        if (st.Failed()) blob_->release();
    }
}

// Short segments are joined until n bytes are gathered, so a smaller result means the end was
// reached. A request for 65536 bytes takes at least two calls, the second asking for 1 byte if the
// first filled 65535.
size_t TBlobStream::Read(char* buf, size_t n) {
    size_t done = 0;
    while (done < n && !eof_) {
        unsigned want = unsigned(std::min<size_t>(n - done, 65535));
        unsigned got = 0;
        fb::Status st;
        int r = blob_->getSegment(&st, want, buf + done, &got);
        if (r == Firebird::IStatus::RESULT_NO_DATA) {
            // Stays set, so later reads return 0 without calling the client.
            eof_ = true;
            break;
        }
        if (r == Firebird::IStatus::RESULT_ERROR || st.Failed())
            tr_->Connection()->RaiseError(st.get());
        done += got;
    }
    return done;
}

size_t TBlobStream::CopyTo(std::ostream& out) {
    char buf[65536];
    size_t total = 0;
    while (size_t n = Read(buf, sizeof buf)) {
        out.write(buf, std::streamsize(n));
        total += n;
    }
    return total;
}

// Starts at the current position: after earlier reads it returns only the remainder.
std::string TBlobStream::ReadAll() {
    std::string s;
    char buf[65536];
    while (size_t n = Read(buf, sizeof buf)) s.append(buf, n);
    return s;
}

// Empty data still creates a blob. 70000 bytes go out as 65535 and then 4465.
BlobId WriteBlob(TDbTransaction* tr, std::string_view data) {
    tr->StartTransaction();
    TDbConnection* c = tr->Connection();
    ISC_QUAD q{0, 0};
    fb::Status st;
    Firebird::IBlob* b = c->Handle()->createBlob(&st, tr->Handle(), &q, 0, nullptr);
    st.Check(*c);
    size_t pos = 0;
    while (pos < data.size()) {
        unsigned n = unsigned(std::min<size_t>(data.size() - pos, 65535));
        b->putSegment(&st, n, data.data() + pos);
        if (st.Failed()) {
            // The error is saved before cancelling, and cancel gets its own status, so the first
            // failure is the one reported.
            EDbError e = fb::MakeError(st.get());
            fb::Status st2;
            b->cancel(&st2);
            if (st2.Failed()) b->release();
            c->Raise(std::move(e));
        }
        pos += n;
    }
    b->close(&st);
    if (st.Failed()) {
        b->release();
        c->RaiseError(st.get());
    }
    return BlobId{q.gds_quad_high, q.gds_quad_low};
}

}  // namespace lgx
