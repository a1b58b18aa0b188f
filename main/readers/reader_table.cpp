#include "main/readers/reader_table.h"

#include "main/readers/rw5_reader.h"
#include "main/readers/rw5_t300.h"

namespace tv {

void RegisterReaders(ReaderTable& table) {
    table.byName["rw5dosya"] = rw5dosya;
    table.byName["T300dosya"] = T300dosya;
}

}  // namespace tv
