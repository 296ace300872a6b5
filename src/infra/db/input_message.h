// The input message of a statement: the values of its parameters, each bound
// in its own type (the engine converts them to the declared one). The layout
// is built again only when the type of some value changes, so a statement run
// with new values of the same kinds reuses it.
#pragma once

#include <string>
#include <vector>

#include "infra/db/db_statement.h"
#include "infra/db/fb_ref.h"

namespace Firebird {
class IMessageMetadata;
}

namespace lgx {

class TParam;

class TInputMessage {
public:
    TInputMessage();
    ~TInputMessage();
    TInputMessage(const TInputMessage&) = delete;
    TInputMessage& operator=(const TInputMessage&) = delete;

    // Builds the message of the values, one per input of the statement in
    // order (declared: the inputs as prepared). Text values become blobs in
    // tr where the input is a blob. A value the input cannot take raises an
    // error of the dataset named owner.
    void Bind(TDbConnection& conn, TDbTransaction& tr, const std::vector<TSqlType>& declared,
              const std::vector<const TParam*>& values, const std::string& owner);
    // Forgets the layout (the statement changed).
    void Reset();

    // Null when the statement has no inputs.
    Firebird::IMessageMetadata* Metadata() const { return count_ ? meta_.get() : nullptr; }
    const unsigned char* Data() const { return buf_.empty() ? nullptr : buf_.data(); }

private:
    void BuildLayout(TDbConnection& conn, const std::vector<TSqlType>& types);

    size_t count_ = 0;
    std::vector<TSqlType> layoutTypes_;  // the types the layout was built for
    fb::Ref<Firebird::IMessageMetadata> meta_;
    std::vector<unsigned> offset_, nullOffset_;
    unsigned length_ = 0;
    std::vector<unsigned char> buf_;
};

}  // namespace lgx
