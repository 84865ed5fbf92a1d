// Puts the results dialog behind the pick mode's seam.
#include "dialogs/resultsdialog.h"

#include <boost/make_shared.hpp>

namespace {

boost::shared_ptr<ResultsWindow> MakeResultsDialog()
{
    return boost::make_shared<CCulcDialog>();
}

const bool g_ResultsDialogRegistered = (SetResultsWindowFactory(MakeResultsDialog), true);

}  // namespace
