// Placeholder translation unit for targets whose own sources are not present.
