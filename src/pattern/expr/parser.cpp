/*
 * Compiles script text into a Program: a tree of nodes that refer to each other by index, with
 * side tables for child lists, operators and constants. Compile moves the text into the Program,
 * and the Parser reads it by recursive descent, resolving names through the SymbolTable as it
 * goes. A second walk over the finished tree then gives each node its scratch registers. Errors
 * travel as ScriptError; when the diagnostics collect, statement lists catch them, report and go
 * on, otherwise the first one ends the parse. A Program comes out only if nothing was reported.
 */
#include "pattern/expr/parser.h"

#include <algorithm>

#include "pattern/expr/lexer.h"
#include "pattern/expr/script_error.h"

namespace lgx::expr {
namespace {

// Pascal's operator levels, lowest first: relational, additive, multiplicative.
bool BinOpAt(int level, Tok t, BinOp& op) {
    // "and" binds tighter than a comparison, so a = 1 and b = 2 groups as a = (1 and b) = 2;
    // scripts need parentheses around the comparisons. op is set only when the result is true.
    switch (level) {
        case 0:
            switch (t) {
                case Tok::Eq: op = BinOp::Eq; return true;
                case Tok::Ne: op = BinOp::Ne; return true;
                case Tok::Lt: op = BinOp::Lt; return true;
                case Tok::Gt: op = BinOp::Gt; return true;
                case Tok::Le: op = BinOp::Le; return true;
                case Tok::Ge: op = BinOp::Ge; return true;
                case Tok::KwIn: op = BinOp::In; return true;
                default: return false;
            }
        case 1:
            switch (t) {
                case Tok::Plus: op = BinOp::Add; return true;
                case Tok::Minus: op = BinOp::Sub; return true;
                case Tok::KwOr: op = BinOp::Or; return true;
                case Tok::KwXor: op = BinOp::Xor; return true;
                default: return false;
            }
        case 2:
            switch (t) {
                case Tok::Star: op = BinOp::Mul; return true;
                case Tok::Slash: op = BinOp::Div; return true;
                case Tok::KwDiv: op = BinOp::IntDiv; return true;
                case Tok::KwMod: op = BinOp::Mod; return true;
                case Tok::KwAnd: op = BinOp::And; return true;
                case Tok::KwShl: op = BinOp::Shl; return true;
                case Tok::KwShr: op = BinOp::Shr; return true;
                default: return false;
            }
        default:
            return false;
    }
}

// Works with one token of lookahead: a Parse method starts with tok_ on the first token of its
// construct and leaves it on the first token after it. ParseIdent differs in that its name has
// already been read.
class Parser {
public:
    // recover: go on after a statement that fails, reporting it to diag.
    Parser(Program& p, const SymbolTable& sym, TDiagnostics* recover)
        : p_(p), lex_(p.text), sym_(sym), recover_(recover) {
        // Reads the first token, so construction itself can throw; Compile therefore builds the
        // parser inside its try block.
        Advance();
    }

    void ParseProgram() {
        // The root must be a begin block, even for a program of one statement.
        if (tok_.kind != Tok::KwBegin) Fail("Ожидается 'begin'", tok_.offset);
        p_.root = ParseCompound();
        if (tok_.kind == Tok::Dot) return;  // what follows the final "end." is not read
        // The final point may be missing, but then nothing except blanks and comments may follow
        // "end".
        if (tok_.kind != Tok::End) Fail("Ожидается '.'", tok_.offset);
    }

    // To be called after a successful ParseProgram, since it walks the finished tree from the
    // root.
    void AssignRegisters() {
        if (p_.root >= 0) Regs(p_.root, 0);
    }

private:
    // Counts one nesting level while it lives. ParseStatement, ParseExpr and each unary operator
    // hold one, so in "begin x := (1); end." the literal is read at level 3: statement,
    // expression, parenthesis. The limit keeps hostile or runaway nesting from exhausting the call
    // stack here and in Regs.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting)
                p_.Fail("Слишком глубокая вложенность (более " + std::to_string(kMaxNesting) + " уровней)",
                        p_.tok_.offset);
        }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };

    // Being noreturn, it may stand as the last statement of a function that has to return a value.
    [[noreturn]] void Fail(const std::string& msg, size_t offset) { throw ScriptError(msg, offset, true); }

    void Advance() {
        try {
            lex_.Next(tok_);
        } catch (const ScriptError&) {
            lexFailed_ = true;  // nothing after a malformed token can be read
            throw;
        }
    }

    void Expect(Tok k) {
        if (tok_.kind != k) Fail(std::string("Ожидается ") + TokName(k), tok_.offset);
        Advance();
    }

    // Returns an index, not a reference: push_back may move the whole vector, so a Node& must not
    // be held across anything that creates nodes.
    int32_t NewNode(NodeKind k, size_t offset) {
        Node n;
        n.kind = k;
        n.offset = static_cast<uint32_t>(offset);
        p_.nodes.push_back(n);
        return static_cast<int32_t>(p_.nodes.size() - 1);
    }

    // Appends the child indexes as one contiguous run, so it is called once all children are
    // parsed and their own lists are complete. ops runs parallel to list, entry for entry; ops
    // passed in must have as many entries as items.
    void SetList(int32_t node, const std::vector<int32_t>& items, const std::vector<BinOp>* ops = nullptr) {
        Node& n = p_.nodes[node];
        n.first = static_cast<uint32_t>(p_.list.size());
        n.count = static_cast<uint32_t>(items.size());
        p_.list.insert(p_.list.end(), items.begin(), items.end());
        // A list without operators is padded with Add as filler. Without it, the operators of the
        // next Chain would no longer line up with its operands.
        if (ops)
            p_.ops.insert(p_.ops.end(), ops->begin(), ops->end());
        else
            p_.ops.resize(p_.list.size(), BinOp::Add);
    }

    // Each literal gets a constant entry of its own, even when values repeat; ParseUnary relies on
    // this when it changes one in place.
    int32_t Constant(Value v, size_t offset) {
        int32_t n = NewNode(NodeKind::Const, offset);
        p_.constants.push_back(std::move(v));
        p_.nodes[n].a = static_cast<int32_t>(p_.constants.size() - 1);
        return n;
    }

    // --- statements ---

    int32_t ParseCompound() {
        size_t at = tok_.offset;
        Expect(Tok::KwBegin);
        int32_t n = NewNode(NodeKind::Block, at);
        auto items = ParseStatementList();
        SetList(n, items);
        // When the list stops at some other token, two statements lack a separator: in "x := 1 y
        // := 2" the message asks for ';' at y. At the end of the text or a point, Expect reports
        // the missing 'end' instead.
        if (tok_.kind != Tok::KwEnd && tok_.kind != Tok::End && tok_.kind != Tok::Dot)
            Fail("Ожидается ';'", tok_.offset);
        Expect(Tok::KwEnd);
        return n;
    }

    // Serves begin blocks, repeat bodies and the else part of case. It stops at the first token
    // that is not ';' and leaves the check of the closing word to the caller. Empty statements are
    // dropped, so ";;" or a ';' before 'end' adds nothing.
    std::vector<int32_t> ParseStatementList() {
        std::vector<int32_t> items;
        for (;;) {
            int32_t s = recover_ ? ParseStatementOrSkip() : ParseStatement();
            if (s >= 0) items.push_back(s);
            if (tok_.kind != Tok::Semicolon) break;
            Advance();
        }
        return items;
    }

    // A statement that fails is reported and skipped, so that the statements
    // after it are checked too; -1 then, as for the empty statement.
    int32_t ParseStatementOrSkip() {
        try {
            return ParseStatement();
        } catch (const ScriptError& e) {
            // A lexer error passes through every enclosing list up to Compile, which reports it.
            // Reporting it here as well would give the same problem twice.
            if (lexFailed_) throw;
            recover_->ReportCaught(ProblemOf(p_.text, e));
        }
        SkipStatement();
        return -1;
    }

    // Up to the ';', 'end' or 'until' that ends the statement in its list
    // (nested blocks are skipped whole); the end of the text ends it too.
    void SkipStatement() {
        // Example: for "foo begin a; b end; c" with foo unknown, the scan starts at 'begin',
        // passes the inner ';' at depth 1, returns to depth 0 at 'end' and stops at the ';' before
        // c.
        int depth = 0;
        for (;; Advance()) {
            switch (tok_.kind) {
                case Tok::End: return;
                case Tok::KwBegin:
                case Tok::KwCase:
                case Tok::KwRepeat: ++depth; break;
                case Tok::KwEnd:
                case Tok::KwUntil:
                    if (depth == 0) return;
                    --depth;
                    break;
                case Tok::Semicolon:
                    if (depth == 0) return;
                    break;
                default: break;
            }
        }
    }

    // -1 for the empty statement.
    int32_t ParseStatement() {
        Nest nest(*this);
        size_t at = tok_.offset;
        switch (tok_.kind) {
            case Tok::KwBegin:
                return ParseCompound();
            case Tok::KwIf: {
                Advance();
                int32_t cond = ParseExpr();
                Expect(Tok::KwThen);
                int32_t thenS = ParseStatement();
                int32_t elseS = -1;
                // The innermost open "if" sees the else first and takes it, so "if a then if b
                // then x else y" gives y to the test of b. Either branch may be -1 when its
                // statement is empty.
                if (tok_.kind == Tok::KwElse) {
                    Advance();
                    elseS = ParseStatement();
                }
                int32_t n = NewNode(NodeKind::If, at);
                p_.nodes[n].a = cond;
                p_.nodes[n].b = thenS;
                p_.nodes[n].c = elseS;
                return n;
            }
            case Tok::KwWhile: {
                Advance();
                int32_t cond = ParseExpr();
                Expect(Tok::KwDo);
                int32_t body = ParseStatement();
                int32_t n = NewNode(NodeKind::While, at);
                p_.nodes[n].a = cond;
                p_.nodes[n].b = body;
                return n;
            }
            case Tok::KwRepeat: {
                Advance();
                // The list ends at 'until' by itself, so a repeat body needs no begin and end.
                auto body = ParseStatementList();
                Expect(Tok::KwUntil);
                int32_t cond = ParseExpr();
                int32_t n = NewNode(NodeKind::Repeat, at);
                SetList(n, body);
                p_.nodes[n].a = cond;
                return n;
            }
            case Tok::KwFor:
                return ParseFor();
            case Tok::KwCase:
                return ParseCase();
            case Tok::KwBreak:
                Advance();
                return NewNode(NodeKind::Break, at);
            case Tok::KwContinue:
                Advance();
                return NewNode(NodeKind::Continue, at);
            case Tok::KwExit:
                Advance();
                return NewNode(NodeKind::Exit, at);
            case Tok::Ident: {
                // A copy, because Advance overwrites tok_ while the name is still needed for
                // lookup and messages.
                Token name = tok_;
                Advance();
                if (tok_.kind == Tok::Assign) {
                    // The variable is looked up first, so a name that is both variable and
                    // function can be assigned to. The function lookup below only chooses the
                    // message.
                    int32_t slot = sym_.FindVariable(name.text);
                    if (slot < 0) {
                        if (sym_.FindFunction(name.text))
                            Fail("Нельзя присвоить значение функции " + std::string(name.raw), name.offset);
                        Fail("Неизвестный идентификатор: '" + std::string(name.raw) + "'", name.offset);
                    }
                    Advance();
                    int32_t value = ParseExpr();
                    int32_t n = NewNode(NodeKind::Assign, at);
                    p_.nodes[n].a = slot;
                    p_.nodes[n].b = value;
                    return n;
                }
                // With no ':=' the statement has to be a call, with or without parentheses. A name
                // that resolves to a variable or a built-in constant is refused here, as its value
                // would go nowhere.
                int32_t e = ParseIdent(name);
                if (p_.nodes[e].kind != NodeKind::Call) Fail("Ожидается ':='", tok_.offset);
                int32_t n = NewNode(NodeKind::CallStmt, at);
                p_.nodes[n].a = e;
                return n;
            }
            // The empty statement. The token is not consumed, because the caller needs it as
            // separator or closing word.
            case Tok::Semicolon:
            case Tok::KwEnd:
            case Tok::KwElse:
            case Tok::KwUntil:
                return -1;
            default:
                Fail("Ожидается оператор", at);
        }
    }

    int32_t ParseFor() {
        size_t at = tok_.offset;
        Advance();
        if (tok_.kind != Tok::Ident) Fail("Ожидается идентификатор", tok_.offset);
        // The loop variable has to be registered already; the slot is fixed at compile time like
        // the target of an assignment.
        int32_t slot = sym_.FindVariable(tok_.text);
        if (slot < 0) Fail("Неизвестный идентификатор: '" + std::string(tok_.raw) + "'", tok_.offset);
        Advance();
        Expect(Tok::Assign);
        int32_t from = ParseExpr();
        bool down = false;
        if (tok_.kind == Tok::KwDownto)
            down = true;
        else if (tok_.kind != Tok::KwTo)
            Fail("Ожидается 'to'", tok_.offset);
        Advance();
        int32_t to = ParseExpr();
        Expect(Tok::KwDo);
        int32_t body = ParseStatement();
        int32_t n = NewNode(NodeKind::For, at);
        // The reference is taken only after the bounds and body are parsed, and no node is created
        // while it is in use.
        Node& f = p_.nodes[n];
        f.a = slot;
        f.b = from;
        f.c = to;
        f.d = body;
        f.flag = down;
        return n;
    }

    int32_t ParseCase() {
        size_t at = tok_.offset;
        Advance();
        int32_t selector = ParseExpr();
        Expect(Tok::KwOf);
        std::vector<int32_t> branches;
        // "end" right after "of" or after the ';' of the last branch is accepted, so a case may
        // have no branches at all.
        while (tok_.kind != Tok::KwElse && tok_.kind != Tok::KwEnd) {
            size_t bAt = tok_.offset;
            std::vector<int32_t> labels;
            for (;;) {
                size_t lAt = tok_.offset;
                // A label is a full expression, not only a literal. In "1..5, 7:" the pair becomes
                // a Range node that takes the place of its lower bound, leaving two labels: the
                // range and 7.
                int32_t lo = ParseExpr();
                if (tok_.kind == Tok::DotDot) {
                    Advance();
                    int32_t hi = ParseExpr();
                    int32_t r = NewNode(NodeKind::Range, lAt);
                    p_.nodes[r].a = lo;
                    p_.nodes[r].b = hi;
                    lo = r;
                }
                labels.push_back(lo);
                if (tok_.kind != Tok::Comma) break;
                Advance();
            }
            Expect(Tok::Colon);
            int32_t stmt = ParseStatement();
            int32_t br = NewNode(NodeKind::CaseBranch, bAt);
            SetList(br, labels);
            p_.nodes[br].a = stmt;
            branches.push_back(br);
            // Without a ';' this has to be the last branch; Expect below rejects anything but
            // 'else' or 'end'.
            if (tok_.kind != Tok::Semicolon) break;
            Advance();
        }
        // Stays -1 without an else part, while "else" with nothing after it still makes an empty
        // block.
        int32_t elseBlock = -1;
        if (tok_.kind == Tok::KwElse) {
            size_t eAt = tok_.offset;
            Advance();
            auto items = ParseStatementList();
            elseBlock = NewNode(NodeKind::Block, eAt);
            SetList(elseBlock, items);
        }
        Expect(Tok::KwEnd);
        int32_t n = NewNode(NodeKind::Case, at);
        SetList(n, branches);
        p_.nodes[n].a = selector;
        p_.nodes[n].b = elseBlock;
        return n;
    }

    // --- expressions ---

    int32_t ParseExpr() {
        Nest nest(*this);
        return ParseLevel(0);
    }

    // Operands of one level are gathered into one flat Chain, not a nested pair per operator: a +
    // b * c - d becomes a chain of a, (b * c) and d. A long sum therefore adds no depth to the
    // tree or to the recursion in Regs.
    int32_t ParseLevel(int level) {
        if (level == 3) return ParseUnary();
        int32_t first = ParseLevel(level + 1);
        BinOp op;
        if (!BinOpAt(level, tok_.kind, op)) return first;
        std::vector<int32_t> operands{first};
        // The first entry is filler, so that ops[i] is the operator standing before operands[i]:
        // for a + b - c they are Add, Add, Sub.
        std::vector<BinOp> ops{BinOp::Add};
        while (BinOpAt(level, tok_.kind, op)) {
            Advance();
            operands.push_back(ParseLevel(level + 1));
            ops.push_back(op);
        }
        int32_t n = NewNode(NodeKind::Chain, p_.nodes[first].offset);
        SetList(n, operands, &ops);
        return n;
    }

    // Signs and "not" bind tighter than any binary operator: -a * b is (-a) * b, and not a = b is
    // (not a) = b. A unary plus leaves no node and puts no condition on its operand.
    int32_t ParseUnary() {
        size_t at = tok_.offset;
        if (tok_.kind == Tok::Minus || tok_.kind == Tok::KwNot || tok_.kind == Tok::Plus) {
            Nest nest(*this);
            Tok op = tok_.kind;
            Advance();
            int32_t operand = ParseUnary();
            if (op == Tok::Plus) return operand;
            // A minus before a numeric literal is folded into the constant, also through
            // parentheses or another sign: - -5 ends as 5. Other operands get a Neg node that is
            // worked out at run time.
            if (op == Tok::Minus && p_.nodes[operand].kind == NodeKind::Const) {
                Value& c = p_.constants[p_.nodes[operand].a];
                // INT64_MIN has no positive counterpart in 64 bits, so negating it here would
                // overflow. It can be written as $8000000000000000, and its minus stays a Neg
                // node.
                if (c.kind() == ValueKind::Integer && c.integer() != INT64_MIN) {
                    c = Value(-c.integer());
                    return operand;
                }
                if (c.kind() == ValueKind::Decimal) {
                    c = Value(Decimal{-c.decimal().mantissa, c.decimal().scale});
                    return operand;
                }
                if (c.kind() == ValueKind::Float) {
                    c = Value(-c.floating());
                    return operand;
                }
            }
            int32_t n = NewNode(op == Tok::Minus ? NodeKind::Neg : NodeKind::Not, at);
            p_.nodes[n].a = operand;
            return n;
        }
        return ParsePrimary();
    }

    int32_t ParsePrimary() {
        size_t at = tok_.offset;
        switch (tok_.kind) {
            case Tok::Integer: {
                int64_t v = tok_.integer;
                Advance();
                return Constant(Value(v), at);
            }
            case Tok::Number: {
                // A scale of 0 or more means the digits were kept exactly, so 0.1 becomes mantissa
                // 1 with scale 1; only numbers with an exponent or too many digits go through a
                // double.
                Value v = tok_.scale >= 0 ? Value(Decimal{tok_.mantissa, tok_.scale}) : Value(tok_.number);
                Advance();
                return Constant(std::move(v), at);
            }
            case Tok::String: {
                // Moving the text out is harmless, because the lexer clears it before filling the
                // next token.
                std::string s = std::move(tok_.text);
                Advance();
                return Constant(Value(std::move(s)), at);
            }
            case Tok::LParen: {
                Advance();
                int32_t e = ParseExpr();
                Expect(Tok::RParen);
                // Parentheses leave no node; the grouping lives on in the shape of the tree.
                return e;
            }
            case Tok::LBracket: {
                Advance();
                std::vector<int32_t> items;
                if (tok_.kind != Tok::RBracket) {
                    for (;;) {
                        items.push_back(ParseExpr());
                        if (tok_.kind != Tok::Comma) break;
                        Advance();
                    }
                }
                Expect(Tok::RBracket);
                int32_t n = NewNode(NodeKind::SetCtor, at);
                SetList(n, items);
                return n;
            }
            case Tok::Ident: {
                Token name = tok_;
                Advance();
                return ParseIdent(name);
            }
            default:
                Fail("Ожидается выражение", at);
        }
    }

    // The identifier token has been read; tok_ is the one after it.
    int32_t ParseIdent(const Token& name) {
        // The lexer has folded the name to upper case, so the literals here and the names in the
        // symbol table must be in upper case as well. The built-in constants come first and hide
        // any variable or function of the same name.
        const std::string& u = name.text;
        size_t at = name.offset;
        if (u == "TRUE") return Constant(Value(true), at);
        if (u == "FALSE") return Constant(Value(false), at);
        if (u == "NULL" || u == "NIL" || u == "UNASSIGNED") return Constant(Value(), at);
        // The two replace flags are plain integers, so a set such as [rfReplaceAll, rfIgnoreCase]
        // holds 0 and 1.
        if (u == "RFREPLACEALL") return Constant(Value(int64_t{0}), at);
        if (u == "RFIGNORECASE") return Constant(Value(int64_t{1}), at);

        const ScriptFunction* fn = sym_.FindFunction(u);
        // An opening parenthesis settles a name that is both function and variable in favour of
        // the function; without one the variable lookup further down wins.
        if (tok_.kind == Tok::LParen) {
            if (!fn) {
                if (sym_.FindVariable(u) >= 0) Fail(std::string(name.raw) + " не является функцией", at);
                Fail("Неизвестный идентификатор: '" + std::string(name.raw) + "'", at);
            }
            Advance();
            std::vector<int32_t> args;
            if (tok_.kind != Tok::RParen) {
                for (;;) {
                    args.push_back(ParseExpr());
                    if (tok_.kind != Tok::Comma) break;
                    Advance();
                }
            }
            // Kept so that a wrong argument count is reported at the closing parenthesis rather
            // than at the name.
            size_t close = tok_.offset;
            Expect(Tok::RParen);
            return MakeCall(fn, args, name, close);
        }
        int32_t slot = sym_.FindVariable(u);
        if (slot >= 0) {
            int32_t n = NewNode(NodeKind::Var, at);
            p_.nodes[n].a = slot;
            return n;
        }
        // A function may be called without parentheses, and the same check of the argument count
        // then runs with zero arguments.
        if (fn) return MakeCall(fn, {}, name, at);
        Fail("Неизвестный идентификатор: '" + std::string(name.raw) + "'", at);
    }

    // minArgs and maxArgs are both inclusive. The node keeps the ScriptFunction pointer itself, so
    // the function table has to outlive the compiled Program.
    int32_t MakeCall(const ScriptFunction* fn, const std::vector<int32_t>& args, const Token& name, size_t close) {
        int count = static_cast<int>(args.size());
        if (count < fn->minArgs)
            Fail("Недостаточно фактических параметров функции " + std::string(fn->name), close);
        if (count > fn->maxArgs) Fail("Слишком много фактических параметров функции " + std::string(fn->name), close);
        int32_t n = NewNode(NodeKind::Call, name.offset);
        p_.nodes[n].fn = fn;
        SetList(n, args);
        return n;
    }

    // --- scratch registers ---
    // A node evaluates into the value its parent gives it and may use the
    // registers from `reg` up for its operands; nothing below is touched.

    void Use(int top) { p_.registers = std::max(p_.registers, top); }

    // Example: x := F(1, G(2)) starts at 0. The assigned value takes register 0, F puts its
    // arguments into 1 and 2, and G, starting at 3, puts its own into 3, so the program needs 4
    // registers.
    void Regs(int32_t idx, int base) {
        // Empty statements and a missing else are stored as -1.
        if (idx < 0) return;
        Node& n = p_.nodes[idx];
        n.reg = static_cast<uint16_t>(base);
        auto item = [&](uint32_t i) { return p_.list[n.first + i]; };
        switch (n.kind) {
            case NodeKind::Const:
            case NodeKind::Var:
            case NodeKind::Break:
            case NodeKind::Continue:
            case NodeKind::Exit:
                break;
            case NodeKind::Call: {
                Use(base + static_cast<int>(n.count));
                // Argument i is held in base + i while later ones are evaluated, so its own
                // scratch space starts one above that.
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), base + static_cast<int>(i) + 1);
                break;
            }
            case NodeKind::Neg:
            case NodeKind::Not:
                // The operand is evaluated into the node's own target, which takes no extra
                // register.
                Regs(n.a, base);
                break;
            case NodeKind::Chain:
            case NodeKind::SetCtor:
                // The first operand of a Chain goes straight into the target, and the others pass
                // one at a time through register base. A chain of any length thus needs one
                // register beyond what its operands use. A set has every item pass through base.
                Use(base + 1);
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), i == 0 && n.kind == NodeKind::Chain ? base : base + 1);
                break;
            case NodeKind::Range:
                // lo into reg, hi into reg + 1
                Use(base + 2);
                Regs(n.a, base + 1);
                Regs(n.b, base + 2);
                break;
            case NodeKind::Assign:
                Use(base + 1);
                Regs(n.b, base + 1);
                break;
            case NodeKind::CallStmt:
                Use(base + 1);
                Regs(n.a, base + 1);
                break;
            case NodeKind::If:
            case NodeKind::While:
                // The condition is finished with before a branch or body runs, so those start
                // again at base and may overwrite it.
                Use(base + 1);
                Regs(n.a, base + 1);
                Regs(n.b, base);
                Regs(n.c, base);
                break;
            case NodeKind::Block:
                // No scratch value outlives a statement, so all statements of a block share the
                // same base.
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), base);
                break;
            case NodeKind::Repeat:
                Use(base + 1);
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), base);
                Regs(n.a, base + 1);
                break;
            case NodeKind::For:
                // Two registers stay reserved for the whole loop, and the body starts above them.
                // A loop nested directly in one at base 0 gets its own pair, 2 and 3, and cannot
                // disturb the outer one.
                Use(base + 2);
                Regs(n.b, base + 2);
                Regs(n.c, base + 2);
                Regs(n.d, base + 2);
                break;
            case NodeKind::Case:
                // The selector has to survive while the labels are tried, so branches start one
                // above it. The else block starts at base again, as no label is left to compare.
                Use(base + 1);
                Regs(n.a, base + 1);
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), base + 1);
                Regs(n.b, base);
                break;
            case NodeKind::CaseBranch:
                // the selector is in reg - 1; a label evaluates into reg
                Use(base + 1);
                for (uint32_t i = 0; i < n.count; ++i) Regs(item(i), base + 1);
                Regs(n.a, base);
                break;
        }
    }

    Program& p_;
    // Reads p_.text through a view, as do the raw fields of the tokens, so the Program must not be
    // moved nor its text changed while the parser exists.
    Lexer lex_;
    Token tok_;
    const SymbolTable& sym_;
    // Null when the first error is to end the parse.
    TDiagnostics* recover_;
    bool lexFailed_ = false;
    int depth_ = 0;
};

}  // namespace

// text must be the same string the offsets were counted in.
TProblem ProblemOf(const std::string& text, const ScriptError& e) {
    TextPosition pos = PositionOf(text, e.Offset());
    TProblem p;
    p.Line = pos.line;
    p.Column = pos.column;
    p.Message = e.Message();
    return p;
}

Program Compile(std::string text, const SymbolTable& symbols) {
    // The dereference below relies on a default TDiagnostics raising at its first report: the
    // other overload returns nullopt only after something was reported.
    TDiagnostics firstRaises;
    return *Compile(std::move(text), symbols, firstRaises);
}

std::optional<Program> Compile(std::string text, const SymbolTable& symbols, TDiagnostics& diag) {
    Program p;
    p.text = std::move(text);
    // diag may already hold problems from earlier work; only those added from here on make this
    // compilation fail.
    const size_t before = diag.Problems().size();
    try {
        Parser parser(p, symbols, diag.Collecting() ? &diag : nullptr);
        parser.ParseProgram();
        if (diag.Problems().size() != before) return std::nullopt;
        // Done only for a parse without problems, since skipped statements are missing from the
        // tree.
        parser.AssignRegisters();
    } catch (const ScriptError& e) {
        diag.ReportCaught(ProblemOf(p.text, e));
        return std::nullopt;
    }
    return p;
}

}  // namespace lgx::expr
