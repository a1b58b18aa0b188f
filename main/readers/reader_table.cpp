#include "main/readers/reader_table.h"

#include "main/readers/rw5_reader.h"

namespace tv {

void RegisterReaders(ReaderTable& table) {
    table.byName["rw5dosya"] = rw5dosya;
}

}  // namespace tv
