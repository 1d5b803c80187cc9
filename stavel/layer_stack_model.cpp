// The layer-stack model's module data and its reset.
#include "layer_stack_model.h"

namespace stavel {

Layer_Stack_Model Model;
Refinement_Bookkeeping Codes;
Average_Settings Average;
Reader_State Reader;

void Reset_Layer_Stack_Model() {
  Model = Layer_Stack_Model();
  Codes = Refinement_Bookkeeping();
}

}  // namespace stavel
