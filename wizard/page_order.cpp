/*
 * Computes the next wizard page as a pure function of PageOrderInput, filling a PageOrderResult
 * that the window applies. WzdPageChanging sends backward moves to Back and forward moves to
 * NextNumbered or NextQueryFile by mode. Both forward functions first set their labels and the
 * default target leaving + 1, so the page constants must follow the page order. They then let
 * SharedNextRule decide the pages both modes treat alike before handling their own pages.
 */
#include "wizard/page_order.h"

namespace vpk::wizard {

namespace {

// The forward rules both modes share; false when the page left has none here.
bool SharedNextRule(const PageOrderInput& in, PageOrderResult& r) {
    // Called after the default target leaving + 1 is set, so paName with a name keeps that
    // default.
    switch (in.leaving) {
        case paExclu:
            r.target = paDir;
            return true;
        case paName:
            if (in.nameEmpty) {
                r.target = paName;
                r.errorKey = "010335";
            }
            return true;
        case paZipOpt:
            // The self-extractor option decides whether paExe is shown or skipped for paTime.
            r.target = in.cbExe ? paExe : paTime;
            return true;
        default:
            return false;
    }
}

// Leaving paChange to delete: straight to the last page, whose texts say what finishing does.
void GoToDelete(PageOrderResult& r) {
    // Empty strings clear lbEnd2Bis and lbEnd3, where unset optionals would leave them unchanged.
    r.lbEnd2 = "010150";
    r.lbEnd2Bis = "";
    r.lbEnd3 = "";
    r.readyCaption = "010301";
    r.target = paEnd;
}

PageOrderResult NextNumbered(const PageOrderInput& in) {
    PageOrderResult r;
    // Label and caption follow cbDel on every forward move, before any page rule.
    r.drLabel1 = in.cbDel ? "010190" : "010180";
    r.readyCaption = in.cbDel ? "010301" : "010300";
    r.showP2 = false;
    r.showFLbvpk = false;
    r.target = in.leaving + 1;
    if (SharedNextRule(in, r)) return r;
    switch (in.leaving) {
        case paStart:
            // A Number argument has no rule here and goes on to leaving + 1.
            if (in.argument == ArgumentKind::Folder) {
                r.target = paDir;
            } else if (in.argument == ArgumentKind::None) {
                if (in.cbMod) {
                    r.target = paChange;
                    r.number = NumberChange::LastUsed;
                } else if (!in.hasFreeSection) {
                    // Without a free section no new numbered query can get a number, so the wizard
                    // stays on paStart with 010371.
                    r.target = paStart;
                    r.errorKey = "010371";
                } else {
                    r.target = paDir;
                    r.number = NumberChange::NewQuery;
                }
            }
            break;
        case paDir:
            // A missing folder keeps the wizard on paDir with 010330.
            if (!in.folderExists) {
                r.target = paDir;
                r.errorKey = "010330";
            }
            break;
        case paChange:
            if (in.cbDel) {
                GoToDelete(r);
            } else {
                r.lbEnd2 = "010160";
                r.lbEnd2Bis = "010165";
                r.lbEnd3 = "010170";
                r.readyCaption = "010300";
                r.target = paDir;
            }
            break;
        default:
            break;
    }
    return r;
}

PageOrderResult NextQueryFile(const PageOrderInput& in) {
    PageOrderResult r;
    r.showLbEnd2Bis = false;
    r.drLabel1 = in.cbDel ? "010195" : "010185";
    r.readyCaption = in.cbDel ? "010301" : "010300";
    // showP5 follows cbDel here, and the paChange rule may set it again.
    r.showP5 = !in.cbDel;
    r.target = in.leaving + 1;
    if (SharedNextRule(in, r)) return r;
    switch (in.leaving) {
        case paStart:
            if (!in.cbModVpk) {
                r.newQueryFile = true;
                r.lbEnd2 = "010155";
                r.target = paDir;
            } else {
                r.target = paChange;
            }
            break;
        case paChange:
            r.lbEnd2 = "010155";
            // Checked before cbDel, so even deleting needs an existing query file.
            if (!in.vpkBoxIsFile) {
                r.target = paChange;
                r.errorKey = "010345";
            } else if (in.cbDel) {
                GoToDelete(r);
                // Unlike the numbered mode, the delete path also shows FLbvpk.
                r.showFLbvpk = true;
            } else {
                r.lbEnd2Bis = "";
                r.lbEnd3 = "";
                r.showP5 = true;
                r.showFLbvpk = true;
                r.readyCaption = "010300";
                r.target = paDir;
            }
            break;
        case paDir:
            r.target = paAdd;
            break;
        case paAdd:
            // An empty include list sends the wizard back to paDir rather than keeping it on
            // paAdd, with the same error as a missing folder.
            if (in.includesEmpty) {
                r.target = paDir;
                r.errorKey = "010330";
            } else {
                r.target = paName;
            }
            break;
        default:
            break;
    }
    return r;
}

PageOrderResult Back(const PageOrderInput& in) {
    PageOrderResult r;
    // Going back always clears the finished state; the overrides below run in order, so later ones
    // win.
    r.clearFinished = true;
    const bool qf = in.mode == WizardMode::QueryFile;
    r.drLabel1 = in.cbDel ? (qf ? "010195" : "010190") : (qf ? "010185" : "010180");
    // One page back by default, never before paStart.
    r.target = in.leaving > paStart ? in.leaving - 1 : paStart;
    // Delete skips the pages between paChange and paEnd on the way back too.
    if (in.leaving == paEnd && in.cbDel) r.target = paChange;
    if (in.leaving == paExclu || in.leaving == paAdd) r.target = paDir;
    if (in.leaving == paExe) r.target = paName;
    if (in.leaving == paTime && !in.cbExe) r.target = paZipOpt;
    if (in.leaving == paDir && in.argument == ArgumentKind::Number) r.target = paChange;
    // This comes after the Number override for paDir: a new query file in query-file mode returns
    // to paStart even with a Number argument.
    if (in.leaving == paDir &&
        ((qf && !in.cbModVpk) || in.argument == ArgumentKind::Folder || in.argument == ArgumentKind::None))
        r.target = paStart;
    // With a Number argument paChange is the first page, so Back stays on it.
    if (in.leaving == paChange && in.argument == ArgumentKind::Number) r.target = paChange;
    return r;
}

}  // namespace

PageOrderResult WzdPageChanging(const PageOrderInput& in) {
    if (in.direction == Direction::Back) return Back(in);
    // Leaving the last page or beyond still fills labels and captions from the mode's rule, but
    // the target is forced to paEnd.
    if (in.leaving >= paEnd) {
        // The last page is left only through the end button.
        PageOrderResult r = in.mode == WizardMode::Numbered ? NextNumbered(in) : NextQueryFile(in);
        r.target = paEnd;
        return r;
    }
    PageOrderResult r = in.mode == WizardMode::Numbered ? NextNumbered(in) : NextQueryFile(in);
    // The schedule check counts only when no page rule raised an error, and only on leaving
    // paTime.
    if (r.errorKey.empty() && in.leaving == paTime && !in.scheduleError.empty()) {
        r.target = paTime;
        r.errorKey = in.scheduleError;
    }
    return r;
}

}  // namespace vpk::wizard
