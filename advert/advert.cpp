// Placeholder until the advert is built.
