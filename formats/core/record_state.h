// What a record, system or block is, as its family's description says it
// once: for the listing, the preview and plans (a RecordState), and for the
// Spotedit dialogue, which reads a system's entry by rules of its own (a
// SpoteditSystem).
#ifndef RFRETUNE_FORMATS_CORE_RECORD_STATE_H_
#define RFRETUNE_FORMATS_CORE_RECORD_STATE_H_

#include <string_view>

namespace rfretune {

// What sets a record, system or block apart from an ordinary record in use.
enum class RecordState {
  kInUse,          // an ordinary record
  kEmptySystem,    // a system the file's table marks absent
  kNoGroups,       // a present system without records
  kTrunked,        // a trunked system, and each of its records
  kFreeBlock,      // a block not in use
  kPartlyOutside,  // a record the end of the file cuts through
  kOutside,        // a system or block whose own bytes lie past the end
};
// "" for a record in use, else "empty system", "partly outside the file"...
std::string_view StateText(RecordState state);

// What a system number leads to in the Spotedit dialogue.
enum class SpoteditSystem {
  kNotValid,  // no such system
  kNoGroups,  // present, but nothing to look up in it
  kTrunked,   // its groups are not offered
  kEditable,
};

// A system as its family reads it from its entry: what the listing says of
// it (kInUse when its records say the rest) and what the dialogue offers.
// The two differ only at the edges: a garbled entry or a table cut short.
struct SystemState {
  RecordState listed = RecordState::kInUse;
  SpoteditSystem offered = SpoteditSystem::kNotValid;
};

}  // namespace rfretune

#endif  // RFRETUNE_FORMATS_CORE_RECORD_STATE_H_
