// The recovery journal's reader on any bytes: it never reads outside them
// and allocates no more than they hold, and whatever it accepts is exactly
// what the writer makes of the head and the steps it read, up to where it
// says the whole records end.
#include <cstdint>
#include <vector>

#include "editor/recovery_journal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const Result<ParsedJournal> parsed = ParseJournal(bytes);
  if (!parsed) return 0;
  FUZZ_CHECK(parsed->validLength <= size);
  if (!parsed->head) {
    FUZZ_CHECK(parsed->steps.empty());
    return 0;
  }
  std::vector<std::uint8_t> again = EncodeJournalHead(*parsed->head);
  for (const JournalStep& step : parsed->steps) {
    const std::vector<std::uint8_t> record = EncodeJournalStep(step);
    again.insert(again.end(), record.begin(), record.end());
  }
  FUZZ_CHECK(again.size() == parsed->validLength);
  FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin()));
  return 0;
}
