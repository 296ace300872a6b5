/*
 * Builds a fresh Firebird database at a given path and detaches from it, leaving only the file.
 * CreateEmptyDatabase packs its settings into a parameter block, passes them to the provider and
 * turns a failed status into an exception with the text from StatusText. That text is copied into
 * a string before the engine's objects are released, so the throw comes last.
 */
#include "create_db.h"

#include <firebird/Interface.h>

#include <filesystem>
#include <stdexcept>

namespace hostdb {
namespace {

std::string StatusText(Firebird::IUtil* util, Firebird::IStatus* st) {
    char buf[2048];
    util->formatStatus(buf, sizeof buf, st);
    return buf;
}

}  // namespace

void CreateEmptyDatabase(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);

    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::IUtil* util = master->getUtilInterface();
    Firebird::IStatus* st = master->getStatus();
    // This wrapper records errors without throwing, so the state has to be tested by hand.
    Firebird::CheckStatusWrapper status(st);
    Firebird::IProvider* prov = master->getDispatcher();
    Firebird::IXpbBuilder* dpb = nullptr;
    Firebird::IAttachment* att = nullptr;
    std::string error;
    try {
        dpb = util->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertInt(&status, isc_dpb_page_size, 16384);
        dpb->insertString(&status, isc_dpb_set_db_charset, "WIN1251");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        if (status.getState() & Firebird::IStatus::STATE_ERRORS) throw std::runtime_error("dpb");
        att = prov->createDatabase(&status, path.c_str(), dpb->getBufferLength(&status),
                                   dpb->getBuffer(&status));
        if (status.getState() & Firebird::IStatus::STATE_ERRORS)
            error = "Не удалось создать базу " + path + ": " + StatusText(util, st);
        else
            att->detach(&status);
    } catch (const std::exception&) {
        error = "Не удалось создать базу " + path + ": " + StatusText(util, st);
    }
    if (dpb) dpb->dispose();
    // A successful detach releases the attachment itself; only when it leaves an error is the
    // reference still held here.
    if (att && (status.getState() & Firebird::IStatus::STATE_ERRORS)) att->release();
    prov->release();
    st->dispose();
    if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace hostdb
