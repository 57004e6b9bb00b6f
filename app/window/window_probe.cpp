// The test accessor's lookups in the results table.
#include "app/window/window_probe.h"

#include "app/window/core_names.h"
#include "app/window/results_model.h"
#include "app/window/window_widgets.h"

namespace app_window {

std::string WindowProbe::iid(int row) const { return app_.ui_->results_model->iid(row); }

const Record* WindowProbe::record_for_iid(std::string_view iid) const {
  return app_.ui_->results_model->rows().find(iid);
}

}  // namespace app_window
