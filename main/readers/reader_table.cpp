#include "main/readers/reader_table.h"

namespace tv {

void RegisterReaders(ReaderTable& table) {
    (void)table;
}

}  // namespace tv
